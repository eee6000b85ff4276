#include "HeightMap.h"

#include <algorithm>
#include <cmath>

#include "CField.h"
#include "CNoise.h"
#include "Paint.h"

namespace {

constexpr int kSize = 256;               // px per side: one terrain vertex per pixel
constexpr int kNoisePeriod = 64;         // lattice cells before the noise repeats; larger than used
constexpr float kFeatureScale = 1.0f / 52.0f;  // lattice cells per px of the widest ridges
constexpr int kOctaves = 6;
constexpr float kWarpPx = 18.0f;         // how far the ridges bend
// The camera flies over columns 100 to 156 and rows 93 to 163 at heights of 120 to 180 terrain units
// (one unit per grey level); the basin keeps the ground there well below it.
constexpr float kBasinCentreX = 128.0f;  // px
constexpr float kBasinCentreY = 128.0f;  // px
constexpr float kBasinRadiusX = 52.0f;   // px
constexpr float kBasinRadiusY = 64.0f;   // px
constexpr float kBasinFloor = 0.08f;     // height of the basin's lowest ground
constexpr float kBasinRelief = 0.36f;    // height range of the hills inside the basin
constexpr float kRiverHalfPx = 8.0f;     // half-width of the river valley
constexpr float kRiverDepth = 0.6f;      // share of the height the river cuts away

// Ridged multifractal: sharp crests where the noise crosses zero, each octave weighted by the one before.
float ridged(const CNoise &noise, float x, float y)
{
    float sum = 0.0f, weight = 1.0f, amplitude = 1.0f, total = 0.0f;
    for (int o = 0; o < kOctaves; ++o) {
        float r = 1.0f - std::fabs(noise.at(x, y));
        r *= r;
        sum += r * amplitude * weight;
        total += amplitude;
        weight = std::clamp(r * 1.6f, 0.0f, 1.0f);
        amplitude *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
    }
    return sum / total;
}

// Column of the river's course at row y, meandering through the basin.
float riverX(float y)
{
    return kBasinCentreX + 16.0f * std::sin(y / 23.0f) + 7.0f * std::sin(y / 9.3f + 1.0f);
}

}  // namespace

CImage paintHeightMap(const ArtFonts &, int)
{
    const CNoise ridges(61, kNoisePeriod), warpX(62, kNoisePeriod), warpY(63, kNoisePeriod), hills(64, kNoisePeriod);
    CField height(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float fx = x * kFeatureScale, fy = y * kFeatureScale;
            const float wx = x + kWarpPx * warpX.fractal(fx + 11.0f, fy, 3);
            const float wy = y + kWarpPx * warpY.fractal(fx, fy + 17.0f, 3);
            // Sharp crests on broad masses: ridges alone form a net of closed loops.
            const float masses = 0.5f + 0.5f * hills.fractal(wx * kFeatureScale * 0.5f + 7.0f, wy * kFeatureScale * 0.5f, 3);
            const float mountains = 0.55f * ridged(ridges, wx * kFeatureScale, wy * kFeatureScale) + 0.45f * masses;
            const float lowland = kBasinFloor + kBasinRelief * (0.5f + 0.5f * hills.fractal(fx * 2, fy * 2, 4));
            const float basin = std::hypot((x - kBasinCentreX) / kBasinRadiusX, (y - kBasinCentreY) / kBasinRadiusY);
            const float rise = smoothstep(0.75f, 1.5f, basin);
            float h = lowland + (std::pow(mountains, 1.6f) * 1.2f - lowland) * rise;
            const float fromRiver = std::fabs(x - riverX(y)) / kRiverHalfPx;
            h *= 1.0f - kRiverDepth * std::exp(-fromRiver * fromRiver);
            height.at(x, y) = std::max(0.0f, h);
        }
    height.blur(1.0f, false);
    height.normalize(0.0f, 1.0f);
    CImage image(kSize, kSize, {0, 0, 0, 1});
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float h = height.at(x, y);
            image.at(x, y) = {h, h, h, 1.0f};
        }
    return image;
}
