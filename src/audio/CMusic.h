#pragma once

#include <cstdint>
#include <memory>

#include "audio/CAudioOutput.h"
#include "audio/CSpectrum.h"

class CDecodedTrack;

constexpr int kBandCount = 39;          // spectrum bands handed to the scenes
constexpr int kBeatInterval = 500;      // ms of timeline time between beats (120 bpm)
constexpr int kBeatsPerBar = 4;

// The soundtrack: playback, a 500 ms beat clock on timeline time, and 39 spectrum band levels.
class CMusic
{
public:
    // Touches no device: the first open, play, setTime or stop opens it (unless the music follows the timeline).
    CMusic();
    ~CMusic();
    CMusic(const CMusic &) = delete;
    CMusic &operator=(const CMusic &) = delete;

    // Opens the sound device, which starts sounding silence, and the stream at path, decoded in the background from
    // its start; a file that cannot be opened leaves the show silent (one line on stderr).
    void open(const char *path);
    // Starts the stream at ms (below 0 counts as 0), first waiting for the decoder to pass ms if it has not.
    void play(int ms);
    // Moves the stream to ms, waiting as play does; while stopped, the next play decides the position.
    void setTime(int ms);
    // Stops the stream.
    void stop();
    // ms of the track being heard now.
    int getPosition();
    // Where the track stands for the picture, by the device's report; never heard while the music follows the
    // timeline.
    CAudioOutput::Clock getClock();
    // The sound path ("pulse", "ALSA", "silent"; "none" before the device opens) and its latency in ms.
    const char *getSoundPath() const;
    double getLatencyMs() const;
    // From now on the spectrum is read at the timeline time given to update, not at the device's position, and no
    // sound device is opened (offline renders); call before open.
    void followTimeline();

    // Beat clock step, once per frame with the timeline time in ms.
    void update(int timelineMs);
    // 0 on a frame without a beat, else the beat's number in the bar, 1 to 4.
    int getBeat() const;
    // Beat clock := as a run with a frame at least every beat interval leaves it after its frame at
    // lastFrameMs (ms of timeline time, below 0 counts as 0): the same next beat and count in the bar.
    void placeBeatClock(int lastFrameMs);

    // Recomputes all band levels from the spectrum heard now; returns band's level, 0 to 1.
    float getBand(int band);
    // Magnitudes of the last 1024 samples heard, kSpectrumBins of them, lowest frequency first.
    const float *getSpectrum();

    // Band levels (0 to 1) of a magnitude spectrum of at least kSpectrumBins bins.
    static void computeBands(const float *spectrum, float levels[kBandCount]);
    static constexpr int kSpectrumBins = CSpectrum::kBins;

private:
    // The sound device, opened on first need.
    CAudioOutput &device();

    float levels[kBandCount];  // of the last getBand, 0 to 1
    int beatIndex;             // 0 to 3, position within the bar
    int beatInterval;          // ms
    int nextBeat;              // ms of timeline time when the next beat is due
    bool beatNow;              // a beat fell in the current frame
    bool timelineHeard;        // followTimeline was called
    int64_t timelineFrame;     // frames at the output rate; the heard position while timelineHeard
    std::unique_ptr<CDecodedTrack> track;    // declared first so the device closes before it goes
    std::unique_ptr<CAudioOutput> output;
    CSpectrum analyser;
    float heard[CSpectrum::kWindow];   // mono samples of the last getSpectrum, full scale 1
    float spectrum[kSpectrumBins];     // magnitudes, lowest frequency first
};
