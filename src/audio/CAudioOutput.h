#pragma once

#include <cstdint>
#include <memory>

#include "audio/CTrackFeed.h"

class CDecodedTrack;
class CReconnector;
class CSoundBackend;

// The soundtrack's way out: one backend chosen when it opens (the desktop's sound server, else ALSA, else the
// silent clock, which says so in one line on stderr; ZORV_SOUND=pulse, alsa or silent names the one to try), fed
// from a track, and the positions it reports as heard. A backend that is lost, or that sounds nothing for
// kStallMs, is not heard: the picture goes on on wall time, a lost one is opened anew off the frame loop, and once
// the sound is heard again the music goes on from the timeline's position. Each of these writes one line. The
// silent clock, unless ZORV_SOUND asked for it, looks for the sound the same way and hands over once it answers.
class CAudioOutput
{
public:
    // Where the track stands for the picture: see getClock.
    struct Clock
    {
        bool heard;          // a device is sounding the track now: playing, and not past its end
        unsigned generation; // changes with every start, seek and stop
        double startMs;      // track ms the newest start or seek went to
        double positionMs;   // track ms heard now on the newest start's own timeline; below startMs while the
                             // device still sounds what was queued before it
    };

    static constexpr double kStallMs = 1000.0;  // heard position standing still this long: the sound has stalled
    static constexpr int kAgainMs = 100;        // heard since a fault, in ms of frames: the sound is back

    // Opens the device; it plays silence until start.
    CAudioOutput();
    ~CAudioOutput();
    CAudioOutput(const CAudioOutput &) = delete;
    CAudioOutput &operator=(const CAudioOutput &) = delete;

    // Plays track from now on (nullptr or an empty track: silence); the position is kept.
    void setTrack(const CDecodedTrack *track);
    // Plays from frame (below 0 counts as 0) once what is queued has sounded; frames past the track's end are silence.
    void start(int64_t frame);
    // Silence once what is queued has sounded; the position holds where it ends.
    void stop();
    // Moves the position to frame, playing or not.
    void seek(int64_t frame);
    // The timeline's track frame, once a frame: where the music goes on when the sound comes back after a fault,
    // and where the spectrum is taken while nothing is heard.
    void setTimelineFrame(int64_t frame);
    // The track frame being heard now, by the device's own report.
    int64_t getHeardFrame();
    // count frames ending at the heard frame as they sound, mixed to mono with full scale 1.
    void copyHeard(float *mono, int count);
    Clock getClock();

    // True when there is no sound device and the clock runs on wall time.
    bool isSilent() const;
    // "pulse", "ALSA" or "silent".
    const char *getPathName() const;
    // ms between a frame being written and heard, as the device last reported it.
    double getLatencyMs() const;

private:
    // Waiting: opened anew, nothing sounded yet; Searching: the silent clock runs while a backend is looked for.
    enum class State { Heard, Stalled, Lost, Waiting, Searching };

    // The heard device frame now, after the faults it shows have been dealt with.
    int64_t heardDevice();
    // The sound is not heard from now on (a stall or a loss).
    void fault(State state);

    const CDecodedTrack *track;
    CTrackFeed feed;  // before the backends, so the devices' threads stop before the feed goes
    std::unique_ptr<CSoundBackend> backend;  // nullptr while lost
    const char *path;                        // the backend's name, kept while it is lost
    State state = State::Heard;
    int64_t lastDevice = 0;      // the heard device frame last seen
    int64_t faultDevice = 0;     // the heard device frame when the fault began or the new backend came
    double advancedMs;           // steady ms when it last moved
    bool timelineKnown = false;
    int64_t timelineFrame = 0;
    bool everHeard = true;       // false until a backend found after a silent start has sounded
    std::unique_ptr<CReconnector> reconnector;  // last, so its thread ends first; none for a silent clock asked for
};
