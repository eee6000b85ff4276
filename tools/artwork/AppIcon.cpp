#include "AppIcon.h"

#include <algorithm>
#include <cmath>

#include "ArtFonts.h"
#include "CLettering.h"
#include "Glow.h"
#include "Paint.h"

namespace {

// Every length is a share of the icon's side, so each size is the same picture.
constexpr float kMargin = 0.06f;        // transparent border around the square
constexpr float kCornerRadius = 0.17f;  // of the square's corners
constexpr float kInkBox = 0.56f;        // the letter's display fits a square of this side
constexpr float kBezelPad = 0.07f;      // between the display's segments and its frame
constexpr float kBezelRadius = 0.06f;
constexpr float kBezelWidth = 0.012f;   // at least 1 px
constexpr float kGlowRadius = 0.035f;   // the letter's tight halo
constexpr float kUnlitLevel = 0.22f;    // light of the unlit segments and the frame
constexpr const char *kLetter = "z";
constexpr const char *kAllSegments = "~";  // the face's glyph with every segment lit
constexpr Colour kBackTop{0.05f, 0.07f, 0.13f, 1.0f};
constexpr Colour kBackBottom{0.01f, 0.01f, 0.03f, 1.0f};
constexpr Colour kCore{0.80f, 0.97f, 1.0f, 1.0f};  // the title's colours (TitleArt)
constexpr Colour kGlow{0.10f, 0.50f, 1.0f, 0.9f};
constexpr Colour kUnlit{0.25f, 0.45f, 0.7f, 1.0f};

// Coverage of a square from inset to side - inset with round corners of radius px, anti-aliased over one pixel.
CField roundedSquare(int side, float inset, float radius)
{
    CField field(side, side);
    const float centre = side / 2.0f;
    const float half = centre - inset;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Signed distance from the pixel's centre to the rounded square's edge (negative inside).
            const float dx = std::max(std::fabs(x + 0.5f - centre) - (half - radius), 0.0f);
            const float dy = std::max(std::fabs(y + 0.5f - centre) - (half - radius), 0.0f);
            const float distance = std::sqrt(dx * dx + dy * dy) - radius;
            field.at(x, y) = std::clamp(0.5f - distance, 0.0f, 1.0f);
        }
    return field;
}

}  // namespace

CImage paintAppIcon(const ArtFonts &fonts, int sizePx)
{
    const float side = static_cast<float>(sizePx);
    const CField square = roundedSquare(sizePx, kMargin * side, kCornerRadius * side);
    CImage image(sizePx, sizePx);
    for (int y = 0; y < sizePx; ++y) {
        const Colour back = mix(kBackTop, kBackBottom, (y + 0.5f) / side);
        for (int x = 0; x < sizePx; ++x)
            image.at(x, y) = {back.r, back.g, back.b, square.at(x, y)};
    }

    const CLettering &face = fonts.segments;
    const int box = static_cast<int>(kInkBox * side);
    const int em = face.fitEm(kAllSegments, box, box);
    const CLettering::Ink ink = face.measure(kAllSegments, em);
    const int originX = static_cast<int>(std::lround(side / 2.0f - (ink.left + ink.right) / 2.0f));
    const int originY = static_cast<int>(std::lround(side / 2.0f - (ink.top + ink.bottom) / 2.0f));
    CField lit(sizePx, sizePx), unlit(sizePx, sizePx);
    face.draw(unlit, kAllSegments, em, originX, originY);
    face.draw(lit, kLetter, em, originX, originY);
    const float pad = kBezelPad * side;
    paintRoundedFrame(unlit, {originX + ink.left - pad, originY + ink.top - pad},
                      {originX + ink.right + pad, originY + ink.bottom + pad}, kBezelRadius * side,
                      std::max(kBezelWidth * side, 1.0f), 1.0f);

    image.addLight(unlit, {kUnlit.r, kUnlit.g, kUnlit.b, kUnlitLevel});
    addGlowingLight(image, lit, kCore, kGlow, kGlowRadius * side);
    // Light stays inside the square: outside it the icon is transparent black.
    for (int y = 0; y < sizePx; ++y)
        for (int x = 0; x < sizePx; ++x) {
            Colour &c = image.at(x, y);
            const float inside = square.at(x, y) > 0.0f ? 1.0f : 0.0f;
            c = {c.r * inside, c.g * inside, c.b * inside, c.a};
        }
    image.clamp();
    return image;
}
