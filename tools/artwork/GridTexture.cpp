#include "GridTexture.h"

#include <algorithm>
#include <cmath>

#include "CField.h"
#include "Paint.h"

namespace {

// Lengths in px are at the classic size; a variant draws the same lines at scale px per classic px, their edges
// anti-aliased over one of its own pixels.
constexpr int kSize = 512;            // px per side
constexpr int kMinorStep = 32;        // px between faint lines
constexpr int kMajorStep = 128;       // px between bright lines
constexpr float kMinorHalfPx = 0.6f;  // half-widths of the line cores
constexpr float kMajorHalfPx = 1.2f;
constexpr float kBorderHalfPx = 2.5f; // half of the border line lies on each of two touching faces
constexpr float kMinorLevel = 0.28f;
constexpr float kMajorLevel = 0.85f;
constexpr float kBorderLevel = 1.0f;
constexpr float kGlowRadius = 6.0f;   // px
constexpr float kGlowLevel = 0.9f;    // glow added per unit of line core
constexpr int kTickHalfPx = 10;       // half-length of the crosses at the bright crossings

// Distance px from coordinate c to the nearest multiple of step.
float lineDistance(float c, int step)
{
    const float m = std::fmod(c, static_cast<float>(step));
    return std::min(m, step - m);
}

}  // namespace

CImage paintGridTexture(const ArtFonts &, int scale)
{
    const int size = kSize * scale;  // px
    // Coverage 0..1 of a line of the given half-width px at distance px from its centre.
    const auto core = [scale](float distance, float halfWidth) { return bandCoverage(halfWidth, distance, scale); };
    CField lines(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float cx = pixelCentre(x, scale), cy = pixelCentre(y, scale);
            const float minor = kMinorLevel * std::max(core(lineDistance(cx, kMinorStep), kMinorHalfPx),
                                                       core(lineDistance(cy, kMinorStep), kMinorHalfPx));
            const float major = kMajorLevel * std::max(core(lineDistance(cx, kMajorStep), kMajorHalfPx),
                                                       core(lineDistance(cy, kMajorStep), kMajorHalfPx));
            const float border = kBorderLevel * std::max(core(lineDistance(cx, kSize), kBorderHalfPx),
                                                         core(lineDistance(cy, kSize), kBorderHalfPx));
            // Small bright crosses mark where bright lines meet.
            const bool nearCrossing = lineDistance(cx, kMajorStep) < kTickHalfPx &&
                                      lineDistance(cy, kMajorStep) < kTickHalfPx;
            const float tick = nearCrossing ? std::max(core(lineDistance(cx, kMajorStep), kMajorHalfPx + 1.0f),
                                                       core(lineDistance(cy, kMajorStep), kMajorHalfPx + 1.0f))
                                            : 0.0f;
            lines.at(x, y) = std::max({minor, major, border, tick});
        }
    CField glow = lines;
    glow.blur(kGlowRadius * scale, true);
    CImage image(size, size, {0, 0, 0, 1});
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float v = std::min(1.0f, lines.at(x, y) + kGlowLevel * glow.at(x, y));
            image.at(x, y) = {v, v, v, 1.0f};
        }
    return image;
}
