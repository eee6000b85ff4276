/*
 * Lays all chunks end to end and walks them once, labelling each recorded frame with the track
 * frame it carried, as silence or as unmatched. Only the label of each chunk's last frame is kept
 * as a point, and the time queries work from those points, which must be in time order.
 */
#include "HeardTrack.h"

#include <cstring>

#include "audio/CDecodedTrack.h"

namespace {

constexpr int kFrames = SinkMonitor::kChunkFrames;
constexpr double kFramesPerMs = 44.1;

bool zero(const int16_t *frame)
{
    return frame[0] == 0 && frame[1] == 0;
}

// The first track frame from which count recorded frames match, searching near hint first; -1 when none.
int64_t findRun(const CDecodedTrack &track, const int16_t *recorded, int64_t count, int64_t hint)
{
    const int64_t frames = track.getFrameCount();
    const int16_t *pcm = track.getSamples();
    auto matches = [&](int64_t first) {
        return first >= 0 && first + count <= frames && pcm[2 * first] == recorded[0] &&
               pcm[2 * first + 1] == recorded[1] &&
               std::memcmp(pcm + 2 * first, recorded, sizeof(int16_t) * 2 * count) == 0;
    };
    // A second of track from the hint on is tried first, so a passage that repeats in the music
    // resolves to where playback left off, not to its earliest occurrence.
    if (hint >= 0)
        for (int64_t d = 0; d < 44100; ++d)
            if (matches(hint + d))
                return hint + d;
    for (int64_t first = 0; first + count <= frames; ++first)
        if (matches(first))
            return first;
    return -1;
}

}  // namespace

HeardTrack::HeardTrack(const CDecodedTrack &track, const std::vector<SinkMonitor::Chunk> &chunks)
{
    std::vector<int16_t> recorded;
    recorded.reserve(chunks.size() * 2 * kFrames);
    for (const SinkMonitor::Chunk &chunk : chunks)
        recorded.insert(recorded.end(), chunk.samples, chunk.samples + 2 * kFrames);
    const int64_t count = static_cast<int64_t>(recorded.size() / 2);
    std::vector<int64_t> carried(count, kSilence);  // track frame of every recorded frame
    const int16_t *pcm = track.getSamples();
    int64_t next = -1;   // track frame the current run expects next; -1 outside a run
    int64_t hint = -1;   // where the last run ended
    for (int64_t i = 0; i < count;) {
        const int16_t *frame = &recorded[2 * i];
        // Tested before silence, so zero frames inside a run count as track.
        if (next >= 0 && next < track.getFrameCount() && pcm[2 * next] == frame[0] && pcm[2 * next + 1] == frame[1]) {
            carried[i++] = next++;
            continue;
        }
        if (next >= 0)
            hint = next;
        next = -1;
        if (zero(frame)) {
            ++i;
            continue;
        }
        // Fewer than kRunStart frames left cannot begin a run, so sound there counts as foreign.
        const int64_t run = i + kRunStart <= count ? findRun(track, frame, kRunStart, hint) : -1;
        if (run < 0) {
            carried[i++] = kUnmatched;
            ++foreign;
            continue;
        }
        if (firstRun == kUnmatched)
            firstRun = run;
        // i stays put: the next pass matches this same frame against the run and advances both.
        next = run;
    }
    for (size_t c = 0; c < chunks.size(); ++c)
        matched.push_back(Point{chunks[c].heardMs, carried[(c + 1) * kFrames - 1]});
}

int HeardTrack::matchedCount() const
{
    int n = 0;
    for (const Point &p : matched)
        n += p.frame >= 0;
    return n;
}

bool HeardTrack::frameAt(double t, double *frame) const
{
    const double chunkMs = kFrames / kFramesPerMs;
    // The newest point at or before t decides alone; if it is silent or too old, no older one is
    // tried. Frame 44100 heard at 1000 ms gives 44188.2 at 1002 ms, if a chunk lasts that long.
    for (size_t i = matched.size(); i-- > 0;) {
        const Point &p = matched[i];
        if (p.heardMs > t)
            continue;
        if (p.frame < 0 || t - p.heardMs > chunkMs)
            return false;
        *frame = static_cast<double>(p.frame) + (t - p.heardMs) * kFramesPerMs;
        return true;
    }
    return false;
}

double HeardTrack::firstSoundMs() const
{
    // Unmatched sound counts too. The time is moved back from the chunk's last frame to its first,
    // so it can precede the actual onset by less than a chunk.
    for (const Point &p : matched)
        if (p.frame != kSilence)
            return p.heardMs - (kFrames - 1) / kFramesPerMs;
    return -1.0;
}
