#include "PillarTextures.h"

#include <algorithm>
#include <cmath>

#include "CNoise.h"
#include "Paint.h"

namespace {

// Lengths in px are at the classic size; a variant paints the same picture at scale px per classic px, its lines'
// edges anti-aliased over one of its own pixels.
constexpr int kWidth = 512;             // px around the tunnel
constexpr int kHeight = 256;            // px along one segment
constexpr int kPillars = 8;             // around the tunnel
constexpr float kPillarHalf = 0.36f;    // half-width of a pillar, in pillar spacings
constexpr float kStripHalfPx = 1.5f;    // half-width of the light strip in each slot
constexpr float kBandPx = 14.0f;        // px of ring band at each end of a segment
constexpr float kRivetStepPx = 32.0f;   // px between rivets on a band
constexpr float kRivetRadiusPx = 2.2f;
constexpr float kEdgeLineHalfPx = 1.0f; // the light line along a band's inner edge
constexpr float kSpecularPower = 14.0f;
constexpr Colour kSteel{0.40f, 0.46f, 0.55f, 1.0f};
constexpr Colour kSlot{0.03f, 0.04f, 0.06f, 1.0f};
constexpr Colour kStrip{0.45f, 0.90f, 1.0f, 1.0f};
constexpr Colour kBand{0.26f, 0.28f, 0.32f, 1.0f};

// Position within the pillar spacing, -0.5 to 0.5 with the pillar's axis at 0.
float acrossPillar(float x)
{
    const float p = x / kWidth * kPillars;
    return p - std::floor(p) - 0.5f;
}

// Distance px from y to the nearest segment end.
float fromSegmentEnd(float y)
{
    return std::min(y, kHeight - y);
}

}  // namespace

CImage paintPillarTexture(const ArtFonts &, int scale)
{
    const CNoise grime(91, 16), brush(92, 64);
    CImage image(kWidth * scale, kHeight * scale, kSlot);
    const float spacingPx = static_cast<float>(kWidth) / kPillars;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const float cx = pixelCentre(x, scale), cy = pixelCentre(y, scale);
            const float a = acrossPillar(cx);
            const float n = a / kPillarHalf;  // -1 to 1 across a pillar
            const float dirt = 0.85f + 0.15f * grime.fractal(cx / kWidth * 16, cy / kHeight * 16, 4);
            Colour c;
            if (std::fabs(n) < 1.0f) {
                // A round pillar lit from the tunnel's axis: diffuse falls off towards its sides, a soft highlight.
                const float diffuse = std::sqrt(1.0f - n * n);
                const float specular = 0.35f * std::pow(diffuse, kSpecularPower);
                const float brushed = 0.06f * brush.at(cx / kWidth * 64, cy / kHeight * 4);
                const float light = (0.3f + 0.7f * diffuse) * dirt + brushed;
                c = {kSteel.r * light + specular, kSteel.g * light + specular, kSteel.b * light + specular, 1};
                // A soft dark rim where the pillar meets its slot.
                const float rim = smoothstep(0.85f, 1.0f, std::fabs(n));
                c = mix(c, kSlot, 0.7f * rim);
            } else {
                const float fromAxis = (0.5f - std::fabs(a)) * spacingPx;  // px from the slot's centre line
                const float strip = bandCoverage(kStripHalfPx, fromAxis, scale);
                const float halo = 0.35f * std::exp(-fromAxis / 3.0f);
                c = mix(kSlot, kStrip, std::min(1.0f, strip + halo));
            }
            const float e = fromSegmentEnd(cy);
            if (e < kBandPx) {
                const float edgeLine = bandCoverage(kEdgeLineHalfPx, std::fabs(e - (kBandPx - 1.5f)), scale);
                const float rx = std::fmod(cx, kRivetStepPx) - kRivetStepPx / 2, ry = e - kBandPx / 2;
                const float rivet = bandCoverage(kRivetRadiusPx, std::hypot(rx, ry), scale);
                const float shade = dirt * (0.8f + 0.2f * e / kBandPx);
                c = {kBand.r * shade, kBand.g * shade, kBand.b * shade, 1};
                c = mix(c, {0.75f, 0.8f, 0.85f, 1}, std::max(0.8f * edgeLine, 0.7f * rivet));
            }
            image.at(x, y) = c;
        }
    image.clamp();
    return image;
}

CImage paintPillarOverlay(const ArtFonts &, int scale)
{
    constexpr float kMainRing = 0.5f;           // along the segment, 0 to 1
    constexpr float kSideRings[] = {0.25f, 0.75f};
    constexpr float kMainHalfPx = 3.0f;
    constexpr float kSideHalfPx = 1.2f;
    constexpr float kDashPx = 24.0f;            // lit length of each dash of the main ring
    constexpr float kDashGapPx = 8.0f;
    constexpr float kGlowPx = 10.0f;            // reach of the soft light around the main ring
    CImage image(kWidth * scale, kHeight * scale, {1, 1, 1, 0});
    const float spacingPx = static_cast<float>(kWidth) / kPillars;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const float cx = pixelCentre(x, scale), cy = pixelCentre(y, scale);
            const float toMain = std::fabs(cy - kMainRing * kHeight);
            const bool lit = std::fmod(cx, kDashPx + kDashGapPx) < kDashPx;
            const float main = lit ? 0.95f * bandCoverage(kMainHalfPx, toMain, scale) : 0.0f;
            const float glow = 0.3f * std::exp(-toMain / kGlowPx);
            float side = 0.0f;
            for (float ring : kSideRings)
                side = std::max(side, 0.55f * bandCoverage(kSideHalfPx, std::fabs(cy - ring * kHeight), scale));
            // The slots between pillars light up along their length.
            const float fromSlot = (0.5f - std::fabs(acrossPillar(cx))) * spacingPx;
            const float slot = 0.5f * std::exp(-fromSlot / 2.5f);
            image.at(x, y).a = std::min(1.0f, std::max({main, side, slot}) + glow);
        }
    return image;
}
