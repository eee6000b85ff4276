#pragma once

#include <SDL/SDL.h>

#include <cstdint>

class CDecodedTrack;

// The sound device playing one decoded track from a frame position; SDL's dummy driver stands in
// when no device opens. State shared with the callback is touched only under SDL's audio lock.
class CAudioOutput
{
public:
    // Opens 44100 Hz stereo output (or the silent clock, announced by one line on stderr); the device runs
    // from here on and plays silence until start.
    CAudioOutput();
    // Closes the device.
    ~CAudioOutput();
    CAudioOutput(const CAudioOutput &) = delete;
    CAudioOutput &operator=(const CAudioOutput &) = delete;

    // Plays track from now on (nullptr or an empty track: silence); the position is kept.
    void setTrack(const CDecodedTrack *track);
    // Plays from frame; frames past the track's end are silence.
    void start(int64_t frame);
    // Silence; the position stays where the listener was.
    void stop();
    // Moves the position to frame, playing or not.
    void seek(int64_t frame);
    // The frame being heard now (frames at the output rate).
    int64_t getHeardFrame();
    // count frames ending at the heard frame, mixed to mono with full scale 1; zeros while stopped.
    void copyHeard(float *mono, int count);
    // True when there is no sound device and the clock runs on wall time.
    bool isSilent() const { return silent; }

private:
    static void callback(void *self, Uint8 *stream, int length);
    // Writes frames of the track from writeFrame on (callback thread, lock held).
    void mix(int16_t *out, int frames);
    // Where the listener is (lock held).
    int64_t heardFrameLocked() const;

    bool open;              // a device (real or dummy) is open
    bool silent;            // dummy driver: the position follows wall time, not the callback
    int latencyFrames;      // frames queued behind the callback before they sound
    int chunkFrames;        // frames per callback
    const CDecodedTrack *track;
    bool playing;
    int64_t writeFrame;     // next frame the callback writes; the position itself while stopped
    int64_t chunkFrame;     // first frame of the last chunk handed to the device
    Uint32 chunkTicks;      // ms, SDL ticks when that chunk was handed over
    int64_t anchorFrame;    // position given by the last start or seek, at anchorTicks
    Uint32 anchorTicks;     // ms
};
