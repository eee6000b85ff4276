/*
 * Checks the built soundtrack against what the show needs from it: exact length, beats that the
 * band levels can follow, calm and driving sections at fixed times, and a silent end. The track is
 * decoded once for the suite and shared by its tests, which only read it. Each beat is reduced to
 * a BeatReading by sampling a CBandMeter around it, and the tests then count, sort or compare
 * those readings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "audio/CBandMeter.h"
#include "audio/CDecodedTrack.h"

namespace {

constexpr int kShowLength = 184000;  // ms
constexpr int kBeat = 500;           // ms

// How the scenes see one beat: band 6 pulses when it reaches 0.1 within 80 ms and is under 0.05 a
// quarter beat later; band 1's peak is its highest level in the first 120 ms.
struct BeatReading {
    bool pulses;
    float kickPeak;
};

class Soundtrack : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        track = new CDecodedTrack();
        loaded = track->load((std::string(ZORV_SOURCE_DIR) + "/data/music/nylat.mp3").c_str());
    }
    static void TearDownTestSuite() { delete track; }

    // A fatal failure here keeps the test body from running, so no test reads a track that did not
    // load.
    void SetUp() override { ASSERT_TRUE(loaded) << "the build writes data/music/nylat.mp3"; }

    static BeatReading readBeat(CBandMeter &meter, int beatMs)
    {
        float rise = 0.0f, peak = 0.0f;
        // Both scans sample every 10 ms and include their last point. The second one goes back to
        // the beat, so the meter is asked for times out of order.
        for (int t = beatMs; t <= beatMs + 80; t += 10)
            rise = std::max(rise, meter.levelsAt(t)[6]);
        for (int t = beatMs; t <= beatMs + 120; t += 10)
            peak = std::max(peak, meter.levelsAt(t)[1]);
        // A quarter beat is 125 ms. A level that is still high there is a sustained sound, not a
        // pulse, however strong its start.
        return {rise >= 0.1f && meter.levelsAt(beatMs + kBeat / 4)[6] < 0.05f, peak};
    }

    static CDecodedTrack *track;
    static bool loaded;
};

CDecodedTrack *Soundtrack::track = nullptr;
bool Soundtrack::loaded = false;

}  // namespace

TEST_F(Soundtrack, LastsTheShowAt44100HzStereo)
{
    EXPECT_EQ(track->getSourceRate(), 44100);
    EXPECT_EQ(track->getSourceChannels(), 2);
    // Widened first, because 184000 * 44100 does not fit in 32 bits; the result is 8114400 frames.
    EXPECT_EQ(track->getFrameCount(), int64_t{kShowLength} * kOutputRate / 1000);
}

TEST_F(Soundtrack, KickAndBassDriveBandsOneAndSixOnTheBeat)
{
    CBandMeter meter(*track);
    std::vector<BeatReading> beats;
    for (int beat = 0; beat < kShowLength; beat += kBeat)
        beats.push_back(readBeat(meter, beat));
    const long pulsing = std::count_if(beats.begin(), beats.end(), [](const BeatReading &b) { return b.pulses; });
    // There are 184000 / 500 = 368 beats, so at least 148 must pulse. Multiplying both sides by
    // whole numbers avoids rounding.
    EXPECT_GE(pulsing * 100, 40 * static_cast<long>(beats.size())) << pulsing << " of " << beats.size();

    std::vector<float> peaks;
    for (const BeatReading &b : beats)
        peaks.push_back(b.kickPeak);
    std::sort(peaks.begin(), peaks.end(), std::greater<float>());
    // With 368 peaks in descending order this reads index 35, so at least 36 beats must reach 0.5.
    EXPECT_GE(peaks[peaks.size() / 10 - 1], 0.5f) << "band 1 on the strongest tenth of the beats";
}

TEST_F(Soundtrack, SectionsFollowTheShow)
{
    CBandMeter meter(*track);
    struct Section {
        const char *name;
        int from, to;  // ms
        bool driving;  // every beat pulses, or none does
    };
    // Each range excludes its end, and the times between ranges are left unchecked. One beat that
    // differs from its section's flag fails the test.
    const Section sections[] = {
        {"calm intro", 0, 16000, false},
        {"kick entering the build", 24000, 32000, true},
        {"first drop", 40000, 60000, true},
        {"second drop", 88000, 108000, true},
        {"breakdown", 108500, 118000, false},
        {"finale", 138000, 174000, true},
    };
    for (const Section &s : sections)
        for (int beat = s.from; beat < s.to; beat += kBeat)
            EXPECT_EQ(readBeat(meter, beat).pulses, s.driving) << s.name << ", beat at " << beat << " ms";
}

TEST_F(Soundtrack, EndsInSilence)
{
    std::vector<float> mono(kOutputRate);
    // The window ends at the last frame and is one second long.
    track->mixMono(track->getFrameCount(), kOutputRate, mono.data());
    EXPECT_TRUE(std::all_of(mono.begin(), mono.end(), [](float v) { return v == 0.0f; }))
        << "the last second is silent";
}
