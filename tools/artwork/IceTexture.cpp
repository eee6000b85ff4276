#include "IceTexture.h"

#include <cmath>

#include "CCellNoise.h"
#include "CNoise.h"
#include "Paint.h"

namespace {

// Lengths in px are at the classic size; a variant samples the same picture at scale px per classic px.
constexpr int kSize = 512;              // px per side
constexpr int kLargeCells = 9;          // facets per side
constexpr int kSmallCells = 24;         // fine cracks per side
constexpr int kNoisePeriod = 8;         // lattice cells per side of the colour noise
constexpr float kWarp = 0.012f;         // fraction of the side by which cracks wander
constexpr float kLargeCrackPx = 2.0f;   // half-width of a main crack
constexpr float kSmallCrackPx = 0.9f;   // half-width of a fine crack
constexpr float kFrostPx = 12.0f;       // how far the white frost spreads from a main crack
constexpr float kShadowShiftPx = 2.0f;  // offset of the dark refraction line beside a crack
constexpr Colour kDeepIce{0.14f, 0.34f, 0.47f, 1.0f};
constexpr Colour kPaleIce{0.62f, 0.83f, 0.92f, 1.0f};

// Distance px of (u, v) from the borders of a cell noise with the given count per side.
float edgePx(const CCellNoise &cells, int count, float u, float v)
{
    return cells.at(u * count, v * count).edge * (static_cast<float>(kSize) / count);
}

}  // namespace

CImage paintIceTexture(const ArtFonts &, int scale)
{
    const CCellNoise large(71, kLargeCells), small(72, kSmallCells);
    const CNoise cloud(73, kNoisePeriod), warpX(74, kNoisePeriod), warpY(75, kNoisePeriod), streak(76, kNoisePeriod);
    CImage image(kSize * scale, kSize * scale, {0, 0, 0, 1});
    const float shift = kShadowShiftPx / kSize;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const float u = pixelCentre(x, scale) / kSize, v = pixelCentre(y, scale) / kSize;
            const float nu = u * kNoisePeriod, nv = v * kNoisePeriod;
            const float wu = u + kWarp * cloud.fractal(nu + 3.1f, nv, 4) + 0.3f * kWarp * warpX.fractal(nu * 2, nv * 2, 3);
            const float wv = v + kWarp * warpY.fractal(nu, nv + 5.7f, 4);

            const CCellNoise::Result facet = large.at(wu * kLargeCells, wv * kLargeCells);
            const float largeEdge = facet.edge * (static_cast<float>(kSize) / kLargeCells);
            const float smallEdge = edgePx(small, kSmallCells, wu + 0.37f * kWarp, wv);
            const float shadowEdge = edgePx(large, kLargeCells, wu - shift, wv - shift);

            const float largeCrack = 1.0f - smoothstep(0.0f, kLargeCrackPx, largeEdge);
            const float smallCrack = 0.45f * (1.0f - smoothstep(0.0f, kSmallCrackPx, smallEdge));
            const float shadow = 1.0f - smoothstep(0.0f, 2.5f * kLargeCrackPx, shadowEdge);
            const float frost = std::exp(-largeEdge / kFrostPx);

            // Body: cloudy depth, each facet a little lighter or darker, long faint streaks across it.
            float t = 0.5f + 0.45f * cloud.fractal(nu, nv, 5);
            t += 0.18f * (large.cellValue(facet.cell) - 0.5f);
            t += 0.06f * streak.at(u * 64.0f, v * 8.0f);
            Colour c = mix(kDeepIce, kPaleIce, std::fmax(0.0f, std::fmin(1.0f, t)));
            const float darken = 1.0f - 0.22f * shadow * (1.0f - largeCrack);
            const float lighten = 0.28f * frost + 0.9f * std::fmax(largeCrack, smallCrack);
            c.r = c.r * darken + (1.0f - c.r * darken) * lighten;
            c.g = c.g * darken + (1.0f - c.g * darken) * lighten;
            c.b = c.b * darken + (1.0f - c.b * darken) * lighten;
            image.at(x, y) = {c.r, c.g, c.b, 1.0f};
        }
    image.clamp();
    return image;
}
