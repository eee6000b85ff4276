/*
 * Adds up wall time per named step, with a glFinish at each mark so that queued GL work counts
 * towards the step that issued it.
 */
#include "engine/CStepClock.h"

#include <GL/gl.h>

#include <chrono>
#include <cstring>

namespace {

constexpr double kNsPerMs = 1e6;

long long now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void CStepClock::setOn(bool value)
{
    // Switching either way clears the bookings and restarts the interval.
    on = value;
    start();
}

void CStepClock::start()
{
    count = 0;
    lastMark = now();
}

void CStepClock::mark(const char *step)
{
    if (!on)
        return;
    glFinish();
    const long long t = now();
    int i = 0;
    // Names are compared by content, so a step marked twice adds to one total.
    while (i < count && std::strcmp(names[i], step) != 0)
        ++i;
    if (i == count) {
        if (count == kMaxSteps)
            i = kMaxSteps - 1;
        else {
            names[count] = step;
            totals[count++] = 0.0;
        }
    }
    totals[i] += (t - lastMark) / kNsPerMs;
    lastMark = now();  // the glFinish and the booking are nobody's step
}
