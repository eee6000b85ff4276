#pragma once

#include <cmath>

// Band-limited sawtooth (polyBLEP), -1 to 1.
class CSaw
{
public:
    // Starting phase in cycles; any value, only its fraction counts (a phase past 1 would start far off the ramp).
    explicit CSaw(double phase = 0.0) : phase(phase - std::floor(phase)) {}

    // Next sample at hz.
    float next(double hz);

private:
    double phase;  // 0 to 1
};
