#pragma once

constexpr int kBandCount = 39;          // spectrum bands handed to the scenes
constexpr int kBeatInterval = 500;      // ms of timeline time between beats (120 bpm)
constexpr int kBeatsPerBar = 4;

// The soundtrack: playback, a 500 ms beat clock on timeline time, and 39 spectrum band levels.
class CMusic
{
public:
    CMusic();

    // Opens the stream at path; a file that cannot be opened leaves the show silent.
    void open(const char *path);
    // Starts the stream; a position above 0 (ms) moves it there.
    void play(int ms);
    // Moves the playing stream to ms.
    void setTime(int ms);
    // Stops the stream.
    void stop();

    // Beat clock step, once per frame with the timeline time in ms.
    void update(int timelineMs);
    // 0 on a frame without a beat, else the beat's number in the bar, 1 to 4.
    int getBeat() const;

    // Recomputes all band levels from the spectrum heard now; returns band's level, 0 to 1.
    float getBand(int band);

    // Band levels (0 to 1) of a magnitude spectrum of at least kSpectrumBins bins.
    static void computeBands(const float *spectrum, float levels[kBandCount]);
    static constexpr int kSpectrumBins = 512;

private:
    float levels[kBandCount];  // of the last getBand, 0 to 1
    int beatIndex;             // 0 to 3, position within the bar
    int beatInterval;          // ms
    int nextBeat;              // ms of timeline time when the next beat is due
    bool beatNow;              // a beat fell in the current frame
    float spectrum[kSpectrumBins];  // magnitudes, lowest frequency first
};
