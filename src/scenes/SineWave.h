#pragma once

#include <cmath>

// base + amplitude * sin(t / periodMs + phase + extraPhase): one term of the scenes' paths and sways.
struct SineWave
{
    double amplitude;  // output units
    double periodMs;   // ms per radian
    double phase;      // radians
    double base;       // output units

    // The value at time t (ms), shifted by extraPhase radians.
    double at(double t, double extraPhase = 0.0) const
    {
        return base + amplitude * std::sin(t / periodMs + phase + extraPhase);
    }
};
