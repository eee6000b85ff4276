#pragma once

#include <cstdint>
#include <vector>

#include "support/SinkMonitor.h"

class CDecodedTrack;

// What the sink sounded, matched sample for sample against a decoded track: the recording is cut into runs of the
// track (the same frames in order) and silence; for every recorded chunk, the track frame its last frame carried.
class HeardTrack
{
public:
    static constexpr int64_t kSilence = -1;
    static constexpr int64_t kUnmatched = -2;
    static constexpr int kRunStart = 32;  // frames that must match for a run of the track to begin

    struct Point
    {
        double heardMs;   // steady ms the chunk's last frame sounded
        int64_t frame;    // track frame of that last frame, kSilence or kUnmatched
    };

    HeardTrack(const CDecodedTrack &track, const std::vector<SinkMonitor::Chunk> &chunks);

    const std::vector<Point> &points() const { return matched; }
    // Chunks whose last frame is the track's; frames heard that are neither silence nor in a run of the track.
    int matchedCount() const;
    int64_t foreignFrames() const { return foreign; }
    // The first track frame of the first run.
    int64_t firstRunFrame() const { return firstRun; }
    // The track frame sounding at steady ms t, from the newest matched chunk at most a chunk before it; false when
    // the recording does not say (silence, or no chunk near t).
    bool frameAt(double t, double *frame) const;
    // Steady ms of the first chunk that sounded anything but silence; -1 when none did.
    double firstSoundMs() const;

private:
    std::vector<Point> matched;
    int64_t foreign = 0;
    int64_t firstRun = kUnmatched;
};
