/*
 * Pins down how script times in seconds become whole milliseconds and back. Text is parsed to a
 * float, a start and stop pair becomes a start and a duration, and formatted times must survive
 * the same trip unchanged. The expected values depend on float rounding, so a change of precision
 * or of the order of steps shows up as a difference of 1 ms.
 */
#include <gtest/gtest.h>

#include "demo/ScriptTime.h"

TEST(ScriptTime, ReadsSecondsThroughSinglePrecisionAndTruncates)
{
    // 4.1 is stored as about 4.0999999 and truncates to 4099. The duration is truncated from the
    // difference in seconds: 8.2 - 4.1 gives 4099, where subtracting whole milliseconds would give
    // 8199 - 4099 = 4100.
    struct Case { const char *start; const char *stop; int startMs; int durationMs; } cases[] = {
        {"0", "10", 0, 10000},
        {"4.1", "8.2", 4099, 4099},
        {"12.3", "15", 12300, 2699},
        {" 12.5s", "13", 12500, 500},   // leading blank allowed, reading stops at the letter
        {"10", "8", 10000, -2000},
        {"40.0", "60.0", 40000, 20000},
    };
    for (const Case &c : cases) {
        float s = 0, e = 0;
        ASSERT_TRUE(ScriptTime::parseSeconds(c.start, &s)) << c.start;
        ASSERT_TRUE(ScriptTime::parseSeconds(c.stop, &e)) << c.stop;
        int start = 0, duration = 0;
        ScriptTime::toMilliseconds(s, e, &start, &duration);
        EXPECT_EQ(start, c.startMs) << c.start << " " << c.stop;
        EXPECT_EQ(duration, c.durationMs) << c.start << " " << c.stop;
    }
}

TEST(ScriptTime, RejectsWhatIsNotANumber)
{
    float s = 0;
    // A letter before the digits rejects the text, unlike one after them; 1e300 is a number but
    // too large for a float.
    for (const char *text : {"", "abc", "s12", "nan", "inf", "1e300"})
        EXPECT_FALSE(ScriptTime::parseSeconds(text, &s)) << text;
    EXPECT_FALSE(ScriptTime::parseSeconds(nullptr, &s));
}

TEST(ScriptTime, FormattedTimesReadBackToTheSameMilliseconds)
{
    // 4099 ms as "4.099000" would read back as 4098 through single precision.
    struct Case { int start; int duration; } cases[] = {
        {0, 10000}, {4099, 4099}, {12300, 2699}, {40000, 20000}, {1, 1}, {99999, 84001},
        {123457, 999}, {183999, 1}, {5000, -2000},
    };
    for (const Case &c : cases) {
        std::string startText, stopText;
        ScriptTime::formatTimes(c.start, c.duration, &startText, &stopText);
        float s = 0, e = 0;
        ASSERT_TRUE(ScriptTime::parseSeconds(startText.c_str(), &s));
        ASSERT_TRUE(ScriptTime::parseSeconds(stopText.c_str(), &e));
        int start = 0, duration = 0;
        ScriptTime::toMilliseconds(s, e, &start, &duration);
        EXPECT_EQ(start, c.start) << startText;
        EXPECT_EQ(duration, c.duration) << startText << " " << stopText;
    }
    std::string startText, stopText;
    ScriptTime::formatTimes(40000, 20000, &startText, &stopText);
    EXPECT_EQ(startText, "40.000000");
    EXPECT_EQ(stopText, "60.000000");
}
