#include "TitleArt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ArtFonts.h"
#include "CLettering.h"
#include "Glow.h"
#include "Paint.h"

namespace {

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
constexpr Colour kLogoCore{1.0f, 0.97f, 0.9f, 1.0f};
constexpr Colour kLogoGlow{1.0f, 0.5f, 0.12f, 0.85f};
constexpr Colour kLogoUnlit{0.5f, 0.28f, 0.12f, 1.0f};

}  // namespace

CImage paintTitleStrip(const ArtFonts &fonts)
{
    const CLettering &face = fonts.segments;
    const int letters = static_cast<int>(std::string(kTitle).size());
    const float cellHeight = (kStripHeight - 2 * kStripEndPx) / letters;
    const int em = face.fitEm(kAllSegments, static_cast<int>(kStripWidth * (1.0f - 2 * kCellMargin)),
                              static_cast<int>(cellHeight * (1.0f - kCellMargin)));
    const CLettering::Ink cell = face.measure(kAllSegments, em);
    CField lit(kStripWidth, kStripHeight), unlit(kStripWidth, kStripHeight);
    for (int i = 0; i < letters; ++i) {
        // Letter and unlit segments share one origin, so the lit segments lie exactly on their places.
        const int originX = static_cast<int>(std::lround(kStripWidth / 2.0f - (cell.left + cell.right) / 2.0f));
        const int originY =
            static_cast<int>(std::lround(kStripEndPx + (i + 0.5f) * cellHeight - (cell.top + cell.bottom) / 2.0f));
        face.draw(unlit, kAllSegments, em, originX, originY);
        face.draw(lit, std::string(1, kTitle[i]), em, originX, originY);
        paintRoundedFrame(unlit, {originX + cell.left - kBezelPadPx, originY + cell.top - kBezelPadPx},
                          {originX + cell.right + kBezelPadPx, originY + cell.bottom + kBezelPadPx}, kBezelRadiusPx,
                          kBezelWidthPx, 1.0f);
    }
    // Scale marks down both sides, every fourth one longer.
    for (int i = 0; (i + 1) * kTickStepPx <= kStripHeight - 2 * kStripEndPx; ++i) {
        const float y = kStripEndPx + (i + 0.5f) * kTickStepPx;
        const float length = i % 4 == 0 ? kTickLengthPx * 2 : kTickLengthPx;
        paintStroke(unlit, {{4.0f, y}, {4.0f + length, y}}, 2.0f, 1.0f);
        paintStroke(unlit, {{kStripWidth - 4.0f - length, y}, {kStripWidth - 4.0f, y}}, 2.0f, 1.0f);
    }
    CImage image(kStripWidth, kStripHeight, {0, 0, 0, 1});
    image.addLight(unlit, {kUnlit.r, kUnlit.g, kUnlit.b, kUnlitLevel});
    addGlowingLight(image, lit, kTitleCore, kTitleGlow, kStripGlowPx);
    for (int y = 0; y < kStripHeight; ++y) {
        const float fade = smoothstep(0.0f, kStripEndPx, std::min<float>(y, kStripHeight - 1 - y));
        for (int x = 0; x < kStripWidth; ++x) {
            Colour &c = image.at(x, y);
            c = {c.r * fade, c.g * fade, c.b * fade, 1.0f};
        }
    }
    image.clamp();
    return image;
}

CImage paintLogo(const ArtFonts &fonts)
{
    const CLettering &face = fonts.segments;
    const std::string unlitText(std::string(kLogo).size(), kAllSegments[0]);
    const int em = face.fitEm(unlitText, static_cast<int>(kLogoWidth * kLogoInkWidth), kLogoHeight);
    const CLettering::Ink ink = face.measure(unlitText, em);
    const int originX = static_cast<int>(std::lround(kLogoWidth / 2.0f - (ink.left + ink.right) / 2.0f));
    const int originY = static_cast<int>(std::lround(kLogoHeight * kLogoCentreY - (ink.top + ink.bottom) / 2.0f));
    CField lit(kLogoWidth, kLogoHeight), unlit(kLogoWidth, kLogoHeight);
    face.draw(unlit, unlitText, em, originX, originY);
    face.draw(lit, kLogo, em, originX, originY);

    // A thin rule under the name, and the title and party in small letters beneath it.
    const float ruleY = originY + ink.bottom + ink.height() * 0.22f;
    paintStroke(lit, {{originX + ink.left + 0.0f, ruleY}, {originX + ink.right + 0.0f, ruleY}}, 2.0f, 0.8f);
    const int lineEm = face.fitEm(kLogoLine, static_cast<int>(kLogoWidth * kLogoLineWidth), kLogoHeight);
    const CLettering::Ink lineInk = face.measure(kLogoLine, lineEm);
    face.drawCentred(lit, kLogoLine, lineEm, originX + ink.right - lineInk.width() / 2.0f,
                     ruleY + lineInk.height() * 1.4f, 0.9f);

    CImage image(kLogoWidth, kLogoHeight, {0, 0, 0, 1});
    image.addLight(unlit, {kLogoUnlit.r, kLogoUnlit.g, kLogoUnlit.b, kUnlitLevel});
    addGlowingLight(image, lit, kLogoCore, kLogoGlow, kLogoGlowPx);
    image.clamp();
    return image;
}
