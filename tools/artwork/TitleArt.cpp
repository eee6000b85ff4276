#include "TitleArt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ArtFonts.h"
#include "CLettering.h"
#include "Glow.h"
#include "Paint.h"

namespace {

// Lengths in px are at the classic size; a variant multiplies them by its scale.
constexpr int kStripWidth = 404;           // px; twice 202 x 615, so the pulsing title stays sharp
constexpr int kStripHeight = 1230;         // px
constexpr const char *kTitle = "zorv";
constexpr const char *kAllSegments = "~";  // the face's glyph with every segment lit
constexpr float kCellMargin = 0.14f;       // of a cell's width, kept free on each side of a letter
constexpr float kStripEndPx = 56.0f;       // black at each end, so the scrolling strip has no visible edge
constexpr float kUnlitLevel = 0.16f;       // light of the unlit segments behind each letter
constexpr float kStripGlowPx = 9.0f;
constexpr float kBezelPadPx = 20.0f;       // between a letter's segments and its display's frame
constexpr float kBezelRadiusPx = 16.0f;
constexpr float kBezelWidthPx = 3.0f;
constexpr float kTickStepPx = 24.0f;       // between the scale marks along the strip's sides
constexpr float kTickLengthPx = 14.0f;
constexpr float kTickInsetPx = 4.0f;       // from the strip's sides
constexpr float kTickWidthPx = 2.0f;
constexpr Colour kTitleCore{0.80f, 0.97f, 1.0f, 1.0f};
constexpr Colour kTitleGlow{0.10f, 0.50f, 1.0f, 0.9f};
constexpr Colour kUnlit{0.25f, 0.45f, 0.7f, 1.0f};

constexpr int kLogoWidth = 1024;           // px
constexpr int kLogoHeight = 512;           // px
constexpr const char *kLogo = "plenk";
constexpr const char *kLogoLine = "zorv - vrk '06";
constexpr float kLogoInkWidth = 0.66f;     // of the frame's width
constexpr float kLogoCentreY = 0.44f;      // of the frame's height
constexpr float kLogoLineWidth = 0.26f;    // of the frame's width, the small line under the logo
constexpr float kLogoGlowPx = 12.0f;
constexpr float kLogoRulePx = 2.0f;        // width of the rule under the name
constexpr Colour kLogoCore{1.0f, 0.97f, 0.9f, 1.0f};
constexpr Colour kLogoGlow{1.0f, 0.5f, 0.12f, 0.85f};
constexpr Colour kLogoUnlit{0.5f, 0.28f, 0.12f, 1.0f};

}  // namespace

CImage paintTitleStrip(const ArtFonts &fonts, int scale)
{
    // Laid out at the classic size, painted at scale px per classic px.
    const CLettering &face = fonts.segments;
    const int width = kStripWidth * scale, height = kStripHeight * scale;  // px
    const auto scaled = [scale](float x, float y) { return Point{x * scale, y * scale}; };
    const int letters = static_cast<int>(std::string(kTitle).size());
    const float cellHeight = (kStripHeight - 2 * kStripEndPx) / letters;
    const int em = face.fitEm(kAllSegments, static_cast<int>(kStripWidth * (1.0f - 2 * kCellMargin)),
                              static_cast<int>(cellHeight * (1.0f - kCellMargin)));
    const CLettering::Ink cell = face.measure(kAllSegments, em);
    CField lit(width, height), unlit(width, height);
    for (int i = 0; i < letters; ++i) {
        // Letter and unlit segments share one origin, so the lit segments lie exactly on their places.
        const int originX = static_cast<int>(std::lround(kStripWidth / 2.0f - (cell.left + cell.right) / 2.0f));
        const int originY =
            static_cast<int>(std::lround(kStripEndPx + (i + 0.5f) * cellHeight - (cell.top + cell.bottom) / 2.0f));
        face.draw(unlit, kAllSegments, em, originX, originY, 1.0f, scale);
        face.draw(lit, std::string(1, kTitle[i]), em, originX, originY, 1.0f, scale);
        paintRoundedFrame(unlit, scaled(originX + cell.left - kBezelPadPx, originY + cell.top - kBezelPadPx),
                          scaled(originX + cell.right + kBezelPadPx, originY + cell.bottom + kBezelPadPx),
                          kBezelRadiusPx * scale, kBezelWidthPx * scale, 1.0f);
    }
    // Scale marks down both sides, every fourth one longer.
    for (int i = 0; (i + 1) * kTickStepPx <= kStripHeight - 2 * kStripEndPx; ++i) {
        const float y = kStripEndPx + (i + 0.5f) * kTickStepPx;
        const float length = i % 4 == 0 ? kTickLengthPx * 2 : kTickLengthPx;
        paintStroke(unlit, {scaled(kTickInsetPx, y), scaled(kTickInsetPx + length, y)}, kTickWidthPx * scale, 1.0f);
        paintStroke(unlit, {scaled(kStripWidth - kTickInsetPx - length, y), scaled(kStripWidth - kTickInsetPx, y)},
                    kTickWidthPx * scale, 1.0f);
    }
    CImage image(width, height, {0, 0, 0, 1});
    image.addLight(unlit, {kUnlit.r, kUnlit.g, kUnlit.b, kUnlitLevel});
    addGlowingLight(image, lit, kTitleCore, kTitleGlow, kStripGlowPx * scale);
    // The fade runs over the classic rows' centres, so every variant is black at its very ends as the classic is.
    const float centreShift = 0.5f - 0.5f * scale;  // px from a row's index to its classic row's centre, scaled
    for (int y = 0; y < height; ++y) {
        const float fade =
            smoothstep(0.0f, kStripEndPx * scale, std::min<float>(y + centreShift, height - 1 - y + centreShift));
        for (int x = 0; x < width; ++x) {
            Colour &c = image.at(x, y);
            c = {c.r * fade, c.g * fade, c.b * fade, 1.0f};
        }
    }
    image.clamp();
    return image;
}

CImage paintLogo(const ArtFonts &fonts, int scale)
{
    // Laid out at the classic size, painted at scale px per classic px.
    const CLettering &face = fonts.segments;
    const int width = kLogoWidth * scale, height = kLogoHeight * scale;  // px
    const std::string unlitText(std::string(kLogo).size(), kAllSegments[0]);
    const int em = face.fitEm(unlitText, static_cast<int>(kLogoWidth * kLogoInkWidth), kLogoHeight);
    const CLettering::Ink ink = face.measure(unlitText, em);
    const int originX = static_cast<int>(std::lround(kLogoWidth / 2.0f - (ink.left + ink.right) / 2.0f));
    const int originY = static_cast<int>(std::lround(kLogoHeight * kLogoCentreY - (ink.top + ink.bottom) / 2.0f));
    CField lit(width, height), unlit(width, height);
    face.draw(unlit, unlitText, em, originX, originY, 1.0f, scale);
    face.draw(lit, kLogo, em, originX, originY, 1.0f, scale);

    // A thin rule under the name, and the title and party in small letters beneath it.
    const float ruleY = originY + ink.bottom + ink.height() * 0.22f;
    paintStroke(lit,
                {{(originX + ink.left + 0.0f) * scale, ruleY * scale},
                 {(originX + ink.right + 0.0f) * scale, ruleY * scale}},
                kLogoRulePx * scale, 0.8f);
    const int lineEm = face.fitEm(kLogoLine, static_cast<int>(kLogoWidth * kLogoLineWidth), kLogoHeight);
    const CLettering::Ink lineInk = face.measure(kLogoLine, lineEm);
    face.drawCentred(lit, kLogoLine, lineEm, originX + ink.right - lineInk.width() / 2.0f,
                     ruleY + lineInk.height() * 1.4f, 0.9f, scale);

    CImage image(width, height, {0, 0, 0, 1});
    image.addLight(unlit, {kLogoUnlit.r, kLogoUnlit.g, kLogoUnlit.b, kUnlitLevel});
    addGlowingLight(image, lit, kLogoCore, kLogoGlow, kLogoGlowPx * scale);
    image.clamp();
    return image;
}
