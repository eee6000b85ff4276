/*
 * Splits a signal into low, band and high responses one sample at a time: set() derives the
 * coefficients and process() advances two integrators with them. A new setting keeps the
 * integrator states, so the cutoff can move mid-signal.
 */
#include "CFilter.h"

#include <algorithm>
#include <cmath>

#include "CStereoBuffer.h"

namespace {

constexpr float kMaxCutoff = 0.45f * kSampleRate;  // Hz, keeps tan() away from its pole
constexpr float kMinCutoff = 10.0f;                // Hz
constexpr float kPi = 3.14159265f;

}  // namespace

CFilter::CFilter() : a1(0), a2(0), a3(0), k(2), ic1(0), ic2(0), lowOut(0), bandOut(0), highOut(0)
{
    set(1000.0f, 0.707f);
}

void CFilter::set(float hz, float q)
{
    const float g = std::tan(kPi * std::clamp(hz, kMinCutoff, kMaxCutoff) / kSampleRate);
    k = 1.0f / q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void CFilter::process(float in)
{
    const float v3 = in - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    // The states advance only after both outputs are solved from the old ones.
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    lowOut = v2;
    bandOut = v1;
    highOut = in - k * v1 - v2;
}
