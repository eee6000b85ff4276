#pragma once

#include <cstdint>

class CTrackFeed;

// One way of making sound: a device that pulls 44100 Hz 16-bit stereo frames from a feed on a thread of its own
// and reports, from its own clock, how many of them have been heard. Chosen once, when the music opens.
class CSoundBackend
{
public:
    virtual ~CSoundBackend() = default;

    // Opens the device and starts pulling frames from feed (silence until the feed plays), its device frames counted
    // on from what the feed has written so far; false, with nothing left open, when there is no such device.
    virtual bool open(CTrackFeed *feed) = 0;
    // Device frames heard so far, counted as the feed counts them, from the device's freshest report: it stands
    // still while the device does (a stall, an underrun, a suspended sink). Never decreases.
    virtual int64_t heardFrame() = 0;
    // Brings the feed's written count up to date before a segment is marked (a device without a thread).
    virtual void sync() {}
    // ms between a frame being written and being heard, as the device last reported it.
    virtual double latencyMs() const = 0;
    // "pulse", "ALSA" or "silent".
    virtual const char *name() const = 0;
    // True when nothing is heard: the position runs on wall time.
    virtual bool isSilent() const { return false; }
    // True once the device or the server's connection has failed for good: this one will not sound again, and
    // heardFrame stands where it stood. Any thread.
    virtual bool isLost() const { return false; }
};
