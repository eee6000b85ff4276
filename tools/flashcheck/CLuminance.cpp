/*
 * Turns 8-bit sRGB levels into linear light through a table filled once, so that per-pixel
 * measures need only lookups and a little arithmetic.
 */
#include "CLuminance.h"

#include <cmath>

namespace {

constexpr double kLevels = 255.0;          // the largest 8-bit level
constexpr double kLinearKnee = 0.04045;    // sRGB: below this the curve is a straight line
constexpr double kLinearSlope = 12.92;
constexpr double kCurveOffset = 0.055;
constexpr double kCurveGamma = 2.4;

}  // namespace

CLuminance::CLuminance()
{
    for (int level = 0; level < 256; ++level) {
        // Level 10 (0.0392) still falls on the straight part and gives about 0.0030; level 11
        // (0.0431) takes the power curve.
        const double c = level / kLevels;
        linear[level] = static_cast<float>(c <= kLinearKnee ? c / kLinearSlope
                                                            : std::pow((c + kCurveOffset) / (1 + kCurveOffset), kCurveGamma));
    }
}

float CLuminance::redness(const std::uint8_t *rgb) const
{
    const float r = linear[rgb[0]], g = linear[rgb[1]], b = linear[rgb[2]];
    const float sum = r + g + b;
    if (sum <= 0 || r < kSaturatedRed * sum)
        return 0;
    // Full red (255, 0, 0) gives 320.
    const float red = (r - g - b) * kRedScale;
    return red > 0 ? red : 0;
}
