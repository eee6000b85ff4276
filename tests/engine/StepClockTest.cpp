#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "engine/CStepClock.h"
#include "support/GLContext.h"

namespace {

// Time goes to the step that just ended, each name keeps one row in the order first seen, names past
// the table share its last row, and a clock that is off books nothing.
TEST(StepClock, BooksTheTimeBeforeEachMarkToThatStep)
{
    REQUIRE_GL();
    constexpr int kPauseMs = 30;
    CStepClock clock;
    clock.mark("ignored while off");
    EXPECT_EQ(clock.steps(), 0);

    clock.setOn(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    clock.mark("slow");
    clock.mark("quick");
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    clock.mark("slow");
    ASSERT_EQ(clock.steps(), 2);
    EXPECT_STREQ(clock.name(0), "slow");
    EXPECT_STREQ(clock.name(1), "quick");
    EXPECT_GE(clock.milliseconds(0), 2.0 * kPauseMs);
    EXPECT_LT(clock.milliseconds(1), kPauseMs);

    static std::string names[CStepClock::kMaxSteps + 3];
    for (int i = 0; i < CStepClock::kMaxSteps + 3; ++i) {
        names[i] = "step " + std::to_string(i);
        clock.mark(names[i].c_str());
    }
    EXPECT_EQ(clock.steps(), CStepClock::kMaxSteps);

    clock.setOn(false);
    EXPECT_EQ(clock.steps(), 0);
    clock.mark("slow");
    EXPECT_EQ(clock.steps(), 0);
}

}  // namespace
