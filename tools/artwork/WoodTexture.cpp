#include "WoodTexture.h"

#include <cmath>

#include "CNoise.h"
#include "Paint.h"

namespace {

constexpr int kSize = 256;          // px per side at the classic size; a variant samples it at scale px per px
constexpr int kNoisePeriod = 4;     // lattice cells per side of the ring distortion
constexpr int kFibrePeriod = 32;    // lattice cells per side of the fibre noise
constexpr float kRings = 21.0f;     // growth rings across the height (whole number, so it tiles)
constexpr float kRingWarp = 0.8f;   // how far rings wander, in ring spacings
constexpr float kTurn = 6.2831853f;
constexpr Colour kEarlyWood{0.74f, 0.50f, 0.28f, 1.0f};
constexpr Colour kLateWood{0.36f, 0.19f, 0.08f, 1.0f};

}  // namespace

CImage paintWoodTexture(const ArtFonts &, int scale)
{
    const CNoise bend(81, kNoisePeriod), fibre(82, kFibrePeriod), tone(83, kNoisePeriod), width(84, kNoisePeriod);
    CImage image(kSize * scale, kSize * scale, {0, 0, 0, 1});
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const float u = pixelCentre(x, scale) / kSize, v = pixelCentre(y, scale) / kSize;
            const float nu = u * kNoisePeriod, nv = v * kNoisePeriod;
            // Rings run along x; their height wanders with a smooth distortion.
            const float ring = v * kRings + kRingWarp * bend.fractal(nu, nv, 2, 0.35f);
            const float phase = ring - std::floor(ring);
            // Early wood darkens towards the late wood, which ends in a sharp edge; widths vary along the ring.
            const float lateStart = 0.55f + 0.2f * width.at(nu, nv * 2.0f);
            const float late = smoothstep(lateStart, 0.97f, phase) * (1.0f - smoothstep(0.97f, 1.0f, phase));
            // Fibres: fine noise stretched along the grain, darkest in thin streaks.
            const float grain = fibre.fractal(u * kFibrePeriod, v * kFibrePeriod * 8, 2);
            const float streak = smoothstep(0.25f, 0.6f, grain);
            float t = std::fmin(1.0f, 0.75f * late + 0.1f * phase + 0.25f * streak);
            Colour c = mix(kEarlyWood, kLateWood, std::fmax(0.0f, t));
            const float light = 1.0f + 0.1f * tone.fractal(nu + 1.7f, nv, 2) + 0.04f * std::sin(u * kTurn * 2.0f);
            image.at(x, y) = {c.r * light, c.g * light, c.b * light, 1.0f};
        }
    image.clamp();
    return image;
}
