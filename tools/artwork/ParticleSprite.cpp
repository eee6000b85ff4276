#include "ParticleSprite.h"

#include <cmath>

#include "Paint.h"

namespace {

constexpr int kSize = 128;           // px per side
constexpr float kCoreWidth = 0.2f;   // gaussian width of the bright core, in radii
constexpr float kHaloWidth = 0.5f;   // gaussian width of the halo, in radii
constexpr float kCoreAlpha = 0.85f;
constexpr float kHaloAlpha = 0.5f;
constexpr float kFadeStart = 0.75f;  // radius (1 = half the side) from which the alpha is forced to 0
constexpr float kFadeEnd = 0.97f;

}  // namespace

CImage paintParticleSprite(const ArtFonts &, int)
{
    CImage image(kSize, kSize, {1, 1, 1, 0});
    const float half = kSize / 2.0f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float r = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            const float core = kCoreAlpha * std::exp(-(r * r) / (kCoreWidth * kCoreWidth));
            const float halo = kHaloAlpha * std::exp(-(r * r) / (kHaloWidth * kHaloWidth));
            const float window = 1.0f - smoothstep(kFadeStart, kFadeEnd, r);
            image.at(x, y).a = std::min(1.0f, core + halo) * window;
        }
    return image;
}
