#pragma once

// Follows one series of values (a block's luminance frame by frame, or the luminance along a line) and tells
// when a transition is complete: the value has moved from the last turning point by the threshold in one
// direction, with the darker of the two states below the dark limit. The direction turns once the value has
// come back from its extreme by the threshold, so noise smaller than the threshold never makes a transition.
class CTransitionCounter
{
public:
    // threshold: the change that makes a transition; strict: the change must exceed it rather than reach it;
    // darkLimit: the darker state must lie below it (a value above every state: no such condition).
    CTransitionCounter(float threshold, bool strict, float darkLimit)
        : threshold(threshold), strict(strict), darkLimit(darkLimit)
    {
    }

    // Takes the next value; true when it completes a transition.
    bool feed(float value);
    // Forgets the series (the next value starts a new one).
    void reset() { started = false; }
    // +1 while rising, -1 while falling, 0 before the first change of the threshold.
    int getDirection() const { return direction; }

private:
    bool enough(float change) const { return strict ? change > threshold : change >= threshold; }

    float threshold;
    bool strict;
    float darkLimit;
    bool started = false;
    int direction = 0;      // +1 rising, -1 falling, 0 not yet known
    float origin = 0;       // the turning point the current direction started from
    float extreme = 0;      // the furthest value in the current direction (both extremes while unknown)
    float low = 0, high = 0;  // while the direction is unknown: the lowest and highest value so far
    bool counted = false;   // the current direction's transition is already counted
};
