#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ToneFixtures.h"
#include "audio/CMusic.h"
#include "audio/CBandMeter.h"
#include "audio/CDecodedTrack.h"

// The music decodes in the background while the show starts: whatever is read while the decoder runs, and
// whatever the decoder ends with, must be what a whole decode gives.
namespace {

const std::string kShowMusic = std::string(ZORV_SOURCE_DIR) + "/data/music/nylat.mp3";

std::vector<std::string> tracksToCompare()
{
    std::vector<std::string> files;
    for (const ToneFixtures::Format &format : ToneFixtures::kFormats)
        files.push_back(ToneFixtures::path(format.file));  // two of them are resampled
    files.push_back(kShowMusic);
    return files;
}

}  // namespace

TEST(StreamedTrack, EveryFrameReadWhileDecodingIsTheWholeDecodesAndUndecodedFramesReadAsSilence)
{
    for (const std::string &file : tracksToCompare()) {
        SCOPED_TRACE(file);
        CDecodedTrack whole;
        ASSERT_TRUE(whole.load(file.c_str()));
        const int64_t length = whole.getFrameCount();
        CDecodedTrack streamed;
        ASSERT_TRUE(streamed.open(file.c_str()));

        constexpr int kWindow = 4096;  // frames per read, straddling the decoder's progress
        std::vector<float> got(kWindow), expected(kWindow);
        int64_t checked = 0;  // frames below this were compared sample by sample
        int reads = 0;
        while (checked < length) {
            const int64_t before = streamed.getFrameCount();
            streamed.mixMono(before + kWindow / 2, kWindow, got.data());
            const int64_t after = streamed.getFrameCount();
            whole.mixMono(before + kWindow / 2, kWindow, expected.data());
            for (int i = 0; i < kWindow; ++i) {
                const int64_t frame = before + kWindow / 2 - kWindow + i;
                if (frame < before) {
                    ASSERT_EQ(got[i], expected[i]) << "frame " << frame;
                } else if (frame >= after) {
                    ASSERT_EQ(got[i], 0.0f) << "frame " << frame << " read before it was decoded";
                }
            }
            const int16_t *a = streamed.getSamples();
            const int16_t *b = whole.getSamples();
            for (; checked < before; ++checked)
                ASSERT_TRUE(a[2 * checked] == b[2 * checked] && a[2 * checked + 1] == b[2 * checked + 1])
                    << "frame " << checked;
            ++reads;
            if (streamed.isDecoded() && checked == streamed.getFrameCount())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the decoder runs at a lower priority
        }
        streamed.waitFor(length + 1);  // returns once the decoder has ended, past the track's last frame
        EXPECT_TRUE(streamed.isDecoded());
        EXPECT_EQ(streamed.getFrameCount(), length);
        EXPECT_EQ(checked, length);
        EXPECT_GT(reads, 0);
    }
}

TEST(StreamedTrack, WaitForReturnsWithTheFramesAskedForOrAtTheEnd)
{
    CDecodedTrack track;
    ASSERT_TRUE(track.open(kShowMusic.c_str()));
    const int64_t deep = int64_t{150} * kOutputRate;  // far ahead of a decoder that just started
    track.waitFor(deep);
    EXPECT_GE(track.getFrameCount(), deep);
    track.waitFor(int64_t{1} << 40);  // past the end: returns once the decode is over
    EXPECT_TRUE(track.isDecoded());
    EXPECT_EQ(track.getFrameCount(), int64_t{184000} * kOutputRate / 1000);

    // A track closed while its decoder runs stops it.
    CDecodedTrack *abandoned = new CDecodedTrack();
    ASSERT_TRUE(abandoned->open(kShowMusic.c_str()));
    delete abandoned;
}

// An offline render asks for the spectrum far ahead of the decoder straight after opening: it waits and
// reads what the whole track holds there, exactly.
TEST(StreamedTrack, OfflineSpectrumAheadOfTheDecoderEqualsTheWholeDecodes)
{
    CDecodedTrack whole;
    ASSERT_TRUE(whole.load(kShowMusic.c_str()));
    CBandMeter meter(whole);
    CMusic music;
    music.open(kShowMusic.c_str());
    music.followTimeline();
    for (const int ms : {170000, 90250, 183990, 20}) {
        music.update(ms);
        const float *expected = meter.levelsAt(ms);
        for (int b = 0; b < kBandCount; ++b)
            ASSERT_EQ(music.getBand(b), expected[b]) << ms << " ms, band " << b;
    }
}

