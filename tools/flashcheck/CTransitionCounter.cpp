/*
 * Runs a small state machine over one series: the first value only seeds the range, the range then
 * picks a direction, and each turn measures afresh from the old extreme.
 */
#include "CTransitionCounter.h"

#include <algorithm>

bool CTransitionCounter::feed(float value)
{
    if (!started) {
        started = true;
        direction = 0;
        low = high = value;
        return false;
    }
    if (direction == 0) {
        low = std::min(low, value);
        high = std::max(high, value);
        if (enough(value - low)) {
            direction = 1;
            origin = low;
        } else if (enough(high - value)) {
            direction = -1;
            origin = high;
        } else {
            return false;
        }
        extreme = value;
        counted = false;
    } else if (direction * (value - extreme) > 0) {
        extreme = value;
    } else if (enough(direction * (extreme - value))) {  // turned back by the threshold: a new direction
        origin = extreme;
        extreme = value;
        direction = -direction;
        counted = false;
    }
    // A direction refused for brightness stays open: with threshold 0.1 and limit 0.8, a fall from
    // 0.95 to 0.85 is not counted, but going on to 0.79 is.
    if (counted || !enough(direction * (extreme - origin)) || std::min(origin, extreme) >= darkLimit)
        return false;
    counted = true;
    return true;
}
