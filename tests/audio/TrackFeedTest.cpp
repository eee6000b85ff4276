#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ToneFixtures.h"
#include "audio/CDecodedTrack.h"
#include "audio/CTrackFeed.h"

namespace {

const CDecodedTrack &tones()
{
    static CDecodedTrack *track = [] {
        CDecodedTrack *loaded = new CDecodedTrack();
        loaded->load(ToneFixtures::path("tones_44100_stereo_cbr.mp3").c_str());
        return loaded;
    }();
    return *track;
}

// Renders frames device frames and returns them.
std::vector<int16_t> render(CTrackFeed &feed, int frames)
{
    std::vector<int16_t> out(2 * frames, 1234);
    feed.render(out.data(), frames);
    return out;
}

// True when out holds the track's frames from first on.
bool isTrack(const std::vector<int16_t> &out, size_t from, int64_t first, int frames)
{
    const int16_t *pcm = tones().getSamples() + 2 * first;
    for (int i = 0; i < 2 * frames; ++i)
        if (out[from + i] != pcm[i])
            return false;
    return true;
}

bool isSilence(const std::vector<int16_t> &out, size_t from, int frames)
{
    for (int i = 0; i < 2 * frames; ++i)
        if (out[from + i] != 0)
            return false;
    return true;
}

}  // namespace

// Each start, seek and stop takes effect at the next device frame written, and every device frame maps back to the
// track frame it carried, before and after.
TEST(TrackFeed, EveryDeviceFrameMapsToTheTrackFrameItCarried)
{
    ASSERT_GE(tones().getFrameCount(), 441000);
    CTrackFeed feed;
    feed.setTrack(&tones());
    EXPECT_TRUE(isSilence(render(feed, 100), 0, 100)) << "silence before the first start";
    feed.start(44100);                           // device frames 100..
    const std::vector<int16_t> first = render(feed, 300);
    EXPECT_TRUE(isTrack(first, 0, 44100, 300));
    feed.seek(220500);                           // device frames 400..
    const std::vector<int16_t> second = render(feed, 200);
    EXPECT_TRUE(isTrack(second, 0, 220500, 200));
    feed.stop();                                 // device frames 600.., held at 220700
    EXPECT_TRUE(isSilence(render(feed, 50), 0, 50));
    feed.seek(1000);                             // while stopped: held at 1000, still silent
    EXPECT_TRUE(isSilence(render(feed, 50), 0, 50));
    feed.start(2000);                            // device frames 700..
    EXPECT_TRUE(isTrack(render(feed, 10), 0, 2000, 10));

    const struct
    {
        int64_t device;
        int64_t track;
    } cases[] = {{0, 0},        {99, 0},        {100, 44100}, {399, 44399}, {400, 220500},
                 {599, 220699}, {600, 220700},  {649, 220700}, {650, 1000}, {699, 1000},
                 {700, 2000},   {709, 2009},    {800, 2100}};
    for (const auto &c : cases)
        EXPECT_EQ(feed.trackFrameAt(c.device), c.track) << "device frame " << c.device;
    EXPECT_EQ(feed.getWritten(), 710);

    // Past the track's end: silence, while the position runs on.
    const int64_t end = tones().getFrameCount();
    feed.start(end - 5);
    const std::vector<int16_t> last = render(feed, 10);
    EXPECT_TRUE(isTrack(last, 0, end - 5, 5));
    EXPECT_TRUE(isSilence(last, 10, 5));
    EXPECT_EQ(feed.trackFrameAt(719), end + 4);
}

// The newest start's own timeline runs back before its first frame: where the track stands while what was queued
// before it still sounds.
TEST(TrackFeed, TheNewestStartsTimelineRunsBackBeforeItsFirstFrame)
{
    CTrackFeed feed;
    feed.setTrack(&tones());
    render(feed, 1000);
    const unsigned before = feed.getGeneration();
    feed.start(88200);
    EXPECT_NE(feed.getGeneration(), before);
    EXPECT_EQ(feed.getSegmentTrackFrame(), 88200);
    EXPECT_EQ(feed.getSegmentDeviceFrame(), 1000);
    EXPECT_EQ(feed.scheduledFrameAt(900), 88100);
    EXPECT_EQ(feed.scheduledFrameAt(1000), 88200);
    EXPECT_EQ(feed.scheduledFrameAt(1050), 88250);
    EXPECT_EQ(feed.trackFrameAt(900), 0) << "what actually sounded then: the held start position";
    feed.stop();
    EXPECT_EQ(feed.scheduledFrameAt(5000), 88200) << "stopped before anything was written: held";
}

// What a spectrum reads: the frames that sounded, across a seek, silence where silence was written.
TEST(TrackFeed, TheHeardWindowFollowsTheSegmentsItSpans)
{
    CTrackFeed feed;
    feed.setTrack(&tones());
    render(feed, 64);                  // silence, device 0..63
    feed.start(10000);
    render(feed, 64);                  // track 10000.., device 64..127
    feed.seek(300000);
    render(feed, 64);                  // track 300000.., device 128..191
    std::vector<float> heard(160, -1.0f);
    feed.mixHeard(160, 160, heard.data());  // device 0..159
    std::vector<float> expected(160, 0.0f);
    tones().mixMono(10064, 64, expected.data() + 64);
    tones().mixMono(300032, 32, expected.data() + 128);
    for (int i = 0; i < 160; ++i)
        EXPECT_EQ(heard[i], expected[i]) << "device frame " << i;
}

// More marks than the ring keeps: the newest still map exactly; older device frames fall to the oldest kept.
TEST(TrackFeed, OldMarksFallOutOfTheRingNewOnesStayExact)
{
    CTrackFeed feed;
    feed.setTrack(&tones());
    for (int i = 0; i < 3 * CTrackFeed::kSegments; ++i) {
        feed.start(1000 * i);
        render(feed, 10);
    }
    const int last = 3 * CTrackFeed::kSegments - 1;
    EXPECT_EQ(feed.trackFrameAt(10 * last + 3), 1000 * last + 3);
    EXPECT_EQ(feed.trackFrameAt(10 * (last - 5) + 9), 1000 * (last - 5) + 9);
    const int oldest = last - (CTrackFeed::kSegments - 1);
    EXPECT_EQ(feed.trackFrameAt(0), 1000 * oldest) << "before every mark kept";
}

// While the device is lost or stalled the feed writes zeros, the segments going on as marked; resume sounds again
// from the frame given, at the next device frame, playing or held as before.
TEST(TrackFeed, MutedFramesAreZerosAndResumeSoundsFromTheFrameGiven)
{
    CTrackFeed feed;
    feed.setTrack(&tones());
    feed.start(1000);
    EXPECT_TRUE(isTrack(render(feed, 100), 0, 1000, 100));
    feed.mute();                                 // device frames 100..
    EXPECT_TRUE(isSilence(render(feed, 200), 0, 200));
    EXPECT_EQ(feed.trackFrameAt(250), 1250) << "the muted frames keep their place in the segment";
    const unsigned before = feed.getGeneration();
    feed.resume(50000);                          // device frames 300..
    EXPECT_NE(feed.getGeneration(), before) << "a resume is a new segment, as a seek";
    EXPECT_TRUE(isTrack(render(feed, 100), 0, 50000, 100));
    EXPECT_EQ(feed.trackFrameAt(350), 50050);
    EXPECT_TRUE(feed.isPlaying());

    feed.stop();                                 // held: a resume holds too, at its frame
    feed.mute();
    feed.resume(7000);
    EXPECT_FALSE(feed.isPlaying());
    EXPECT_TRUE(isSilence(render(feed, 50), 0, 50));
    EXPECT_EQ(feed.getSegmentTrackFrame(), 7000);
    feed.start(7000);
    EXPECT_TRUE(isTrack(render(feed, 50), 0, 7000, 50)) << "no longer muted";
}
