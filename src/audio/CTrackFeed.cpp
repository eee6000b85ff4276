/*
 * Keeps a ring of segments that ties the running count of device frames to track positions.
 * Control calls append a segment through mark at the current written count, render fills buffers
 * from the newest segment and advances that count, and the queries map a device frame back through
 * the ring. One mutex covers it all, so a mark falls between two render calls, not inside one.
 */
#include "audio/CTrackFeed.h"

#include <algorithm>
#include <cstring>

#include "audio/CDecodedTrack.h"

CTrackFeed::CTrackFeed() : track(nullptr), segments(), first(0), count(1), written(0), generation(0), muted(false)
{
    // A stopped segment at frame 0 means the ring is not empty, so newestSegment needs no check.
    segments[0] = Segment{0, 0, false};
}

void CTrackFeed::setTrack(const CDecodedTrack *newTrack)
{
    std::lock_guard<std::mutex> guard(lock);
    track = newTrack;
}

void CTrackFeed::start(int64_t trackFrame)
{
    std::lock_guard<std::mutex> guard(lock);
    mark(trackFrame, true);
}

void CTrackFeed::stop()
{
    std::lock_guard<std::mutex> guard(lock);
    const Segment &segment = newestSegment();
    // A segment from track frame 1000 at device frame 5000, stopped with 5300 written, holds 1300.
    mark(segment.playing ? segment.track + (written - segment.device) : segment.track, false);
}

void CTrackFeed::seek(int64_t trackFrame)
{
    std::lock_guard<std::mutex> guard(lock);
    mark(trackFrame, newestSegment().playing);
}

void CTrackFeed::mute()
{
    std::lock_guard<std::mutex> guard(lock);
    muted = true;
}

void CTrackFeed::resume(int64_t trackFrame)
{
    std::lock_guard<std::mutex> guard(lock);
    // Marked under the same lock that lifts the mute, so the first audible frame is already
    // trackFrame.
    mark(trackFrame, newestSegment().playing);
    muted = false;
}

void CTrackFeed::mark(int64_t trackFrame, bool playing)
{
    const Segment segment{written, std::max<int64_t>(trackFrame, 0), playing};
    // Replacing an unused segment keeps the device frames in the ring strictly increasing, which
    // segmentAt's search relies on.
    if (newestSegment().device == written) {
        segments[(first + count - 1) % kSegments] = segment;  // nothing was written in the one it replaces
    } else if (count < kSegments) {
        segments[(first + count++) % kSegments] = segment;
    } else {
        // The ring is full, so the oldest slot is reused: with first at 0 it moves to 1, and the
        // new segment lands in slot (1 + 63) % 64 = 0.
        first = (first + 1) % kSegments;
        segments[(first + count - 1) % kSegments] = segment;
    }
    ++generation;
}

int64_t CTrackFeed::render(int16_t *out, int frames)
{
    std::lock_guard<std::mutex> guard(lock);
    const Segment &segment = newestSegment();
    int copied = 0;
    if (segment.playing && track && !muted) {
        const int64_t from = segment.track + (written - segment.device);
        const int64_t available = track->getFrameCount();
        if (from < available) {
            copied = static_cast<int>(std::min<int64_t>(available - from, frames));
            std::memcpy(out, track->getSamples() + 2 * from, sizeof(int16_t) * 2 * copied);
        }
    }
    std::memset(out + 2 * copied, 0, sizeof(int16_t) * 2 * (frames - copied));
    // Silence counts too, so a playing segment's position moves on while muted or past the decoded
    // frames.
    written += frames;
    return written - frames;
}

void CTrackFeed::skipTo(int64_t deviceFrame)
{
    std::lock_guard<std::mutex> guard(lock);
    // A smaller deviceFrame changes nothing, so the count does not run backwards.
    written = std::max(written, deviceFrame);
}

const CTrackFeed::Segment &CTrackFeed::segmentAt(int64_t deviceFrame) const
{
    // Searches from the newest back; a frame older than all marks falls through to the oldest
    // segment.
    for (int i = count - 1; i > 0; --i) {
        const Segment &segment = segments[(first + i) % kSegments];
        if (segment.device <= deviceFrame)
            return segment;
    }
    return segments[first];
}

int64_t CTrackFeed::trackFrameAt(int64_t deviceFrame) const
{
    std::lock_guard<std::mutex> guard(lock);
    const Segment &segment = segmentAt(deviceFrame);
    // The clamp serves frames before the oldest mark, which answer that segment's first track
    // frame.
    return segment.playing ? segment.track + std::max<int64_t>(deviceFrame - segment.device, 0) : segment.track;
}

int64_t CTrackFeed::scheduledFrameAt(int64_t deviceFrame) const
{
    std::lock_guard<std::mutex> guard(lock);
    const Segment &segment = newestSegment();
    // Not clamped: with track 0 at device frame 5000, device frame 4800 gives -200.
    return segment.playing ? segment.track + (deviceFrame - segment.device) : segment.track;
}

bool CTrackFeed::isPlaying() const
{
    std::lock_guard<std::mutex> guard(lock);
    return newestSegment().playing;
}

unsigned CTrackFeed::getGeneration() const
{
    std::lock_guard<std::mutex> guard(lock);
    return generation;
}

int64_t CTrackFeed::getSegmentTrackFrame() const
{
    std::lock_guard<std::mutex> guard(lock);
    return newestSegment().track;
}

int64_t CTrackFeed::getSegmentDeviceFrame() const
{
    std::lock_guard<std::mutex> guard(lock);
    return newestSegment().device;
}

int64_t CTrackFeed::getWritten() const
{
    std::lock_guard<std::mutex> guard(lock);
    return written;
}

void CTrackFeed::mixHeard(int64_t endDevice, int frames, float *mono) const
{
    std::lock_guard<std::mutex> guard(lock);
    std::fill(mono, mono + frames, 0.0f);
    // Run by run backwards from the end, each through the segment it was written in.
    int64_t end = std::min(endDevice, written);
    // Taken from endDevice, not from the clamped end, so frames not yet written stay zero at the
    // tail of mono.
    const int64_t begin = endDevice - frames;
    while (end > begin && end > 0) {
        const Segment &segment = segmentAt(end - 1);
        const int64_t runBegin = std::max(segment.device, begin);
        if (runBegin >= end)
            break;  // older than the oldest mark kept
        if (segment.playing && track) {
            const int run = static_cast<int>(end - runBegin);
            // The first argument is the track frame just past the run. With endDevice 1000, 400
            // frames and a segment starting at 800, frames 800 to 999 go to mono + 200, then the
            // older segment fills the 200 before.
            track->mixMono(segment.track + (end - segment.device), run, mono + (runBegin - begin));
        }
        if (segment.device <= begin || &segment == &segments[first])
            break;
        end = segment.device;
    }
}
