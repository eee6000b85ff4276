#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "show/CShowClock.h"

namespace {

CAudioOutput::Clock heard(unsigned generation, double startMs, double positionMs)
{
    return CAudioOutput::Clock{true, generation, startMs, positionMs};
}

constexpr CAudioOutput::Clock kNothingHeard{false, 0, 0.0, 0.0};

}  // namespace

// Nothing heard (silent clock, paused, past the track's end): the wall-clock delta, as it comes.
TEST(ShowClock, WithoutSoundTheTimelineKeepsWallTime)
{
    CShowClock clock;
    for (int wall : {16, 0, 250, 17}) {
        EXPECT_EQ(clock.advance(1000.0, wall, kNothingHeard), wall);
        EXPECT_FALSE(clock.isFollowing());
    }
}

// After a start at 60 s the timeline stands until the sound reaches the start, then moves as far as the heard
// position does; whole ms are handed out and the fractions carried, so after any number of frames the timeline has
// moved by the heard advance rounded down, never drifting.
TEST(ShowClock, TheTimelineMovesAsFarAsTheHeardPositionAndNeverDrifts)
{
    CShowClock clock;
    struct Frame
    {
        double positionMs;  // heard, on the start's own timeline
        int expected;       // timeline delta
    };
    // Still sounding what was queued before the start (positions below 60000): the picture stands.
    const Frame frames[] = {{59950.0, 0}, {59990.5, 0}, {60000.0, 0}, {60016.7, 16}, {60033.4, 17},
                            {60033.4, 0}, {60050.05, 17}, {60100.9, 50}};
    int moved = 0;
    for (const Frame &f : frames) {
        const int delta = clock.advance(0.0, 999, heard(7, 60000.0, f.positionMs));
        EXPECT_EQ(delta, f.expected) << "heard " << f.positionMs;
        moved += delta;
        EXPECT_EQ(moved, static_cast<int>(std::floor(std::max(f.positionMs, 60000.0) - 60000.0)));
    }
    EXPECT_TRUE(clock.isFollowing());
    // A thousand frames of 16.6 ms: the sum is the heard advance to the ms.
    double position = 60100.9;
    for (int i = 0; i < 1000; ++i) {
        position += 16.6;
        moved += clock.advance(0.0, 999, heard(7, 60000.0, position));
    }
    EXPECT_EQ(moved, static_cast<int>(std::floor(position - 60000.0)));
}

// A seek or a resume starts a new run: the timeline's step is taken from the new start, never across the jump.
TEST(ShowClock, EachStartOrSeekIsANewOrigin)
{
    CShowClock clock;
    EXPECT_EQ(clock.advance(0.0, 20, heard(1, 1000.0, 1500.0)), 500);
    EXPECT_EQ(clock.advance(0.0, 20, heard(2, 6500.0, 6470.0)), 0) << "the seek's sound is not heard yet";
    EXPECT_EQ(clock.advance(0.0, 20, heard(2, 6500.0, 6520.0)), 20);
    EXPECT_EQ(clock.advance(0.0, 20, kNothingHeard), 20) << "paused: wall time, which the timeline ignores";
    EXPECT_EQ(clock.advance(0.0, 20, heard(3, 6520.0, 6530.0)), 10) << "resumed";
}

// The frame is drawn for the moment it reaches the screen: the heard position plus the read-to-swap time of the
// last frames; so once those frames have been counted, the picture and the sound meet at every swap, and
// the lead measured at the swap says so.
TEST(ShowClock, EachFrameIsDrawnForTheMomentItIsSeen)
{
    constexpr double kFrameMs = 40.0;  // from reading the clock to the swap, every frame
    CShowClock clock;
    auto heardAt = [](double ms) { return heard(1, 20000.0, 20000.0 + ms); };  // the sound runs with wall time
    double now = 0.0;
    for (int frame = 0; frame < 3 * CShowClock::kFrameHistory; ++frame) {
        clock.advance(now, static_cast<int>(kFrameMs), heardAt(now));
        now += kFrameMs;
        clock.frameShown(now, heardAt(now));
    }
    EXPECT_DOUBLE_EQ(clock.getExpectedLeadMs(), kFrameMs);
    EXPECT_NEAR(clock.getMeasuredLeadMs(), 0.0, 1.0) << "whole ms handed out: at most one behind";
}

// The expected time to the swap is the middle one of the last three frames: a change of cost is followed from the
// second frame on, a single odd frame is ignored.
TEST(ShowClock, TheExpectedSwapFollowsAChangeAndIgnoresAnOddFrame)
{
    const struct
    {
        std::vector<double> frames;  // ms from read to swap, oldest first
        double expected;
    } cases[] = {
        {{}, 0.0},
        {{30.0}, 30.0},
        {{25.0, 25.0, 25.0, 60.0}, 25.0},
        {{25.0, 25.0, 25.0, 60.0, 60.0}, 60.0},
        {{25.0, 25.0, 200.0, 25.0}, 25.0},
        {{20.0, 40.0}, 30.0},
    };
    for (const auto &c : cases) {
        CShowClock clock;
        double now = 0.0;
        for (double ms : c.frames) {
            clock.advance(now, 0, kNothingHeard);
            now += ms;
            clock.frameShown(now, kNothingHeard);
        }
        EXPECT_DOUBLE_EQ(clock.getExpectedLeadMs(), c.expected) << c.frames.size() << " frames";
    }
}
