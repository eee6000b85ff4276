#include "demo/ScriptTime.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace ScriptTime {

namespace {

constexpr double kMsPerSecond = 1000.0;

std::string format(const char *pattern, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// True when both texts read back to the given start and duration.
bool readsBackAs(const std::string &startText, const std::string &stopText, int startMs, int durationMs)
{
    float s = 0.0f, e = 0.0f;
    if (!parseSeconds(startText.c_str(), &s) || !parseSeconds(stopText.c_str(), &e))
        return false;
    int start = 0, duration = 0;
    toMilliseconds(s, e, &start, &duration);
    return start == startMs && duration == durationMs;
}

// True when value seconds, in ms, lie within half the range of int.
bool fitsTimeline(double value)
{
    return std::isfinite(value) && std::fabs(value * kMsPerSecond) < static_cast<double>(INT_MAX) / 2;
}

// The smallest float not below value.
float floatAtOrAbove(double value)
{
    float f = static_cast<float>(value);
    while (static_cast<double>(f) < value)
        f = std::nextafter(f, INFINITY);
    return f;
}

}  // namespace

bool parseSeconds(const char *text, float *seconds)
{
    double value = 0.0;
    if (!text || std::sscanf(text, "%lf", &value) != 1)
        return false;
    // Only times whose milliseconds fit the timeline's int count as numbers, so that stop - start and
    // start + duration fit it too; the float is what gets converted, and rounding can carry it past the bound.
    if (!fitsTimeline(value))
        return false;
    const float rounded = static_cast<float>(value);
    if (!fitsTimeline(rounded))
        return false;
    *seconds = rounded;
    return true;
}

void toMilliseconds(float startSeconds, float stopSeconds, int *startMs, int *durationMs)
{
    const double s = startSeconds;
    const double e = stopSeconds;
    *startMs = static_cast<int>(std::trunc(kMsPerSecond * s));
    *durationMs = static_cast<int>(std::trunc(kMsPerSecond * (e - s)));
}

void formatTimes(int startMs, int durationMs, std::string *startText, std::string *stopText)
{
    const int stopMs = startMs + durationMs;
    *startText = format("%f", startMs / kMsPerSecond);
    *stopText = format("%f", stopMs / kMsPerSecond);
    if (readsBackAs(*startText, *stopText, startMs, durationMs))
        return;
    // Six decimals can land a float just below the millisecond; write the float just above it instead.
    const float s = floatAtOrAbove(startMs / kMsPerSecond);
    const float e = floatAtOrAbove(static_cast<double>(s) + durationMs / kMsPerSecond);
    const std::string exactStart = format("%.9g", s);
    const std::string exactStop = format("%.9g", e);
    if (readsBackAs(exactStart, exactStop, startMs, durationMs)) {
        *startText = exactStart;
        *stopText = exactStop;
    }
}

}  // namespace ScriptTime
