#include "TextImages.h"

#include <cmath>

#include "ArtFonts.h"
#include "CLettering.h"
#include "Paint.h"

namespace {

// Lengths in px are at the classic size; a variant multiplies them by its scale.
constexpr int kFrameWidth = 1024;          // px at the classic size
constexpr int kFrameHeight = 512;          // px at the classic size
constexpr float kMaxInkHeight = 0.46f;     // of the frame's height
constexpr float kShadowBlurPx = 7.0f;
constexpr float kShadowOffsetPx = 5.0f;    // down and to the right
constexpr float kShadowAlpha = 0.45f;
constexpr float kOutlinePx = 3.0f;         // dark rim hugging the letters
constexpr float kBarHeightPx = 6.0f;       // the accent bar under each word
constexpr float kBarGapPx = 18.0f;         // between the ink and the bar
constexpr float kFringePx = 4.0f;          // how far the coloured ghosts stand left and right of the letters
constexpr int kScanlineStep = 4;           // rows; every fourth row of the letters is dimmer
constexpr float kScanlineDim = 0.72f;
constexpr Colour kLetters{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Colour kFringeLeft{0.2f, 0.9f, 1.0f, 0.75f};
constexpr Colour kFringeRight{1.0f, 0.2f, 0.45f, 0.6f};
constexpr Colour kShadow{0.0f, 0.02f, 0.05f, 1.0f};
constexpr Colour kBar{0.35f, 0.9f, 1.0f, 0.85f};

// Where one word stands: its ink width and centre as fractions of the frame, and how far its bar reaches.
struct WordLayout
{
    const char *text;
    float inkWidth;
    float centreX;
    float centreY;
    float barShare;  // of the ink's width, from its left end
};

// One word on a transparent frame: white letters with slipped colour ghosts, an accent bar, a soft shadow. It is
// laid out at the classic size and painted at scale px per classic px.
CImage paintWord(const ArtFonts &fonts, const WordLayout &word, int scale)
{
    const CLettering &face = fonts.code;
    const int width = kFrameWidth * scale, height = kFrameHeight * scale;  // px
    const int em = face.fitEm(word.text, static_cast<int>(kFrameWidth * word.inkWidth),
                              static_cast<int>(kFrameHeight * kMaxInkHeight));
    CField letters(width, height);
    const float cx = kFrameWidth * word.centreX, cy = kFrameHeight * word.centreY;
    face.drawCentred(letters, word.text, em, cx, cy, 1.0f, scale);

    const CLettering::Ink ink = face.measure(word.text, em);
    const float left = cx - ink.width() / 2.0f;
    const float barY = cy + ink.height() / 2.0f + kBarGapPx;
    CField bar(width, height);
    paintStroke(bar, {{left * scale, barY * scale}, {(left + ink.width() * word.barShare) * scale, barY * scale}},
                kBarHeightPx * scale, 1.0f);

    // The shadow keeps the words readable over the bright cloud; it is the letters and bar, widened and blurred.
    CField shadow(width, height);
    const int offset = static_cast<int>(kShadowOffsetPx) * scale;
    shadow.stampMax(letters, offset, offset);
    shadow.stampMax(bar, offset, offset);
    CField rim = letters;
    rim.blur(kOutlinePx * scale, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rim.at(x, y) = std::fmin(1.0f, rim.at(x, y) * 3.0f);
    shadow.blur(kShadowBlurPx * scale, false);

    // Coloured ghosts either side, as if the channels of a worn display had slipped.
    CField leftGhost(width, height), rightGhost(width, height);
    const int fringe = static_cast<int>(kFringePx) * scale;
    leftGhost.stampMax(letters, -fringe, 0);
    rightGhost.stampMax(letters, fringe, 0);
    // The dim rows are classic rows: at a larger scale each is scale rows of the picture.
    for (int y = 0; y < height; ++y)
        if (y / scale % kScanlineStep == kScanlineStep - 1)
            for (int x = 0; x < width; ++x)
                letters.at(x, y) *= kScanlineDim;

    CImage image(width, height, {kShadow.r, kShadow.g, kShadow.b, 0});
    image.paintOver(shadow, {kShadow.r, kShadow.g, kShadow.b, kShadowAlpha});
    image.paintOver(rim, {kShadow.r, kShadow.g, kShadow.b, kShadowAlpha});
    image.paintOver(bar, kBar);
    image.paintOver(leftGhost, kFringeLeft);
    image.paintOver(rightGhost, kFringeRight);
    image.paintOver(letters, kLetters);
    return image;
}

}  // namespace

CImage paintTextIf(const ArtFonts &fonts, int scale)
{
    return paintWord(fonts, {"if", 0.24f, 0.5f, 0.47f, 1.0f}, scale);
}

CImage paintTextCutAndPaste(const ArtFonts &fonts, int scale)
{
    return paintWord(fonts, {"cut & paste", 0.82f, 0.5f, 0.42f, 0.35f}, scale);
}

CImage paintTextVariables(const ArtFonts &fonts, int scale)
{
    return paintWord(fonts, {"variables", 0.66f, 0.42f, 0.36f, 0.6f}, scale);
}

CImage paintTextAlgorithms(const ArtFonts &fonts, int scale)
{
    return paintWord(fonts, {"algorithms", 0.76f, 0.56f, 0.56f, 0.45f}, scale);
}

CImage paintTextNoComments(const ArtFonts &fonts, int scale)
{
    return paintWord(fonts, {"no comments", 0.84f, 0.5f, 0.45f, 0.2f}, scale);
}

CImage paintTextLowFps(const ArtFonts &fonts, int scale)
{
    return paintWord(fonts, {"low fps", 0.56f, 0.6f, 0.38f, 0.7f}, scale);
}

CImage paintTextUglyCode(const ArtFonts &fonts, int scale)
{
    return paintWord(fonts, {"ugly code", 0.68f, 0.44f, 0.55f, 0.5f}, scale);
}

CImage paintTextWeKnow(const ArtFonts &fonts, int scale)
{
    return paintWord(fonts, {"we know", 0.58f, 0.5f, 0.46f, 1.0f}, scale);
}
