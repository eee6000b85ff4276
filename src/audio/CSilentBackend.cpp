/*
 * Stands in for a device by turning the time since open into device frames, which sync passes to
 * the feed as written.
 */
#include "audio/CSilentBackend.h"

#include "audio/CDecodedTrack.h"
#include "audio/CTrackFeed.h"

bool CSilentBackend::open(CTrackFeed *newFeed)
{
    feed = newFeed;
    opened = std::chrono::steady_clock::now();
    return true;
}

int64_t CSilentBackend::heardFrame()
{
    const auto elapsed = std::chrono::steady_clock::now() - opened;
    // Multiplied before dividing, so parts of a second count.
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * kOutputRate / 1000000;
}

void CSilentBackend::sync()
{
    feed->skipTo(heardFrame());
}
