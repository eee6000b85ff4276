#include <gtest/gtest.h>

#include <vector>

#include "audio/CMusic.h"

namespace {

struct BandCase {
    const char *name;
    int bin;        // -1: no bin set
    float value;    // magnitude put into that bin
    int band;       // band expected to light up, -1: none
    float level;    // its expected level
};

}  // namespace

TEST(MusicBands, LevelsFollowTheWeightedBinAverage)
{
    const BandCase cases[] = {
        {"silence", -1, 0.0f, -1, 0.0f},
        {"1.0 in bin 2", 2, 1.0f, 1, 2.0f / 3.0f},
        {"1.5 in bin 7 saturates", 7, 1.5f, 6, 1.0f},
        {"0.5 in bin 100 averages over 19 bins", 100, 0.5f, 21, 80.0f * 0.5f / 19.0f / 15.0f},
        {"bin 0 is never used", 0, 5.0f, -1, 0.0f},
    };
    for (const BandCase &c : cases) {
        std::vector<float> spectrum(CMusic::kSpectrumBins, 0.0f);
        if (c.bin >= 0)
            spectrum[static_cast<size_t>(c.bin)] = c.value;
        float levels[kBandCount];
        CMusic::computeBands(spectrum.data(), levels);
        for (int b = 0; b < kBandCount; ++b)
            EXPECT_NEAR(levels[b], b == c.band ? c.level : 0.0f, 1e-6f) << c.name << ", band " << b;
    }
}

TEST(MusicBands, LastBandHasNoBinsAndStaysZero)
{
    std::vector<float> spectrum(CMusic::kSpectrumBins, 100.0f);
    float levels[kBandCount];
    CMusic::computeBands(spectrum.data(), levels);
    for (int b = 0; b + 1 < kBandCount; ++b)
        EXPECT_FLOAT_EQ(levels[b], 1.0f) << "band " << b;
    EXPECT_EQ(levels[kBandCount - 1], 0.0f);
}

TEST(MusicBands, NothingOpenedReadsSilence)
{
    CMusic music;
    music.play(0);
    for (int b = 0; b < kBandCount; ++b)
        EXPECT_EQ(music.getBand(b), 0.0f) << "band " << b;
}

TEST(MusicBeat, CountsBeatsOnTimelineTime)
{
    CMusic music;
    const int times[] = {400, 600, 700, 1100, 1600, 2100, 2200};
    const int beats[] = {0, 2, 0, 3, 4, 1, 0};
    for (size_t i = 0; i < sizeof times / sizeof times[0]; ++i) {
        music.update(times[i]);
        EXPECT_EQ(music.getBeat(), beats[i]) << "at " << times[i] << " ms";
    }
}

TEST(MusicBeat, ForwardJumpSignalsEverySkippedBeatOnAFrameOfItsOwn)
{
    CMusic music;
    music.update(600);
    music.update(1100);  // the next beat is now due after 1500
    int signalled = 0;
    for (int frame = 0; frame < 12; ++frame) {
        music.update(6000);
        signalled += music.getBeat() != 0;
    }
    EXPECT_EQ(signalled, 9);  // 1500, 2000, ... 5500 have each had their frame; 6000 is not yet passed
    music.update(6001);
    EXPECT_NE(music.getBeat(), 0);
    music.update(6400);
    EXPECT_EQ(music.getBeat(), 0);
}

TEST(MusicBeat, BackwardJumpWaitsUntilTheClockIsPassedAgain)
{
    CMusic music;
    for (int t = 100; t <= 3000; t += 100)
        music.update(t);  // next beat due after 3000
    music.update(200);
    EXPECT_EQ(music.getBeat(), 0);
    music.update(2900);
    EXPECT_EQ(music.getBeat(), 0);
    music.update(3050);
    EXPECT_NE(music.getBeat(), 0);
}

// A clock placed after a frame at T signals what a run that had frames every 10 ms up to T signals on the
// frames after it, on and beside beat times.
TEST(MusicBeat, PlacedClockGoesOnAsAStraightRunToThatFrame)
{
    for (const int placedAt : {0, 1, 499, 500, 501, 1999, 2000, 2001, 150517}) {
        CMusic placed, straight;
        for (int t = 10; t < placedAt; t += 10)
            straight.update(t);
        straight.update(placedAt);
        placed.update(90000);  // a history far ahead: catch-up beats pending
        placed.placeBeatClock(placedAt);
        for (const int after : {0, 1, 250, 499, 500, 501, 900, 1000, 1001}) {
            straight.update(placedAt + after);
            placed.update(placedAt + after);
            EXPECT_EQ(placed.getBeat(), straight.getBeat()) << "placed at " << placedAt << ", frame at +" << after;
        }
    }
}
