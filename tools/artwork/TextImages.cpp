#include "TextImages.h"

#include <cmath>

#include "ArtFonts.h"
#include "CLettering.h"
#include "Paint.h"

namespace {

constexpr int kFrameWidth = 1024;          // px
constexpr int kFrameHeight = 512;          // px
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

// One word on a transparent frame: white letters with slipped colour ghosts, an accent bar, a soft shadow.
CImage paintWord(const ArtFonts &fonts, const WordLayout &word)
{
    const CLettering &face = fonts.code;
    const int em = face.fitEm(word.text, static_cast<int>(kFrameWidth * word.inkWidth),
                              static_cast<int>(kFrameHeight * kMaxInkHeight));
    CField letters(kFrameWidth, kFrameHeight);
    const float cx = kFrameWidth * word.centreX, cy = kFrameHeight * word.centreY;
    face.drawCentred(letters, word.text, em, cx, cy);

    const CLettering::Ink ink = face.measure(word.text, em);
    const float left = cx - ink.width() / 2.0f;
    const float barY = cy + ink.height() / 2.0f + kBarGapPx;
    CField bar(kFrameWidth, kFrameHeight);
    paintStroke(bar, {{left, barY}, {left + ink.width() * word.barShare, barY}}, kBarHeightPx, 1.0f);

    // The shadow keeps the words readable over the bright cloud; it is the letters and bar, widened and blurred.
    CField shadow(kFrameWidth, kFrameHeight);
    const int offset = static_cast<int>(kShadowOffsetPx);
    shadow.stampMax(letters, offset, offset);
    shadow.stampMax(bar, offset, offset);
    CField rim = letters;
    rim.blur(kOutlinePx, false);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            rim.at(x, y) = std::fmin(1.0f, rim.at(x, y) * 3.0f);
    shadow.blur(kShadowBlurPx, false);

    // Coloured ghosts either side, as if the channels of a worn display had slipped.
    CField leftGhost(kFrameWidth, kFrameHeight), rightGhost(kFrameWidth, kFrameHeight);
    const int fringe = static_cast<int>(kFringePx);
    leftGhost.stampMax(letters, -fringe, 0);
    rightGhost.stampMax(letters, fringe, 0);
    for (int y = kScanlineStep - 1; y < kFrameHeight; y += kScanlineStep)
        for (int x = 0; x < kFrameWidth; ++x)
            letters.at(x, y) *= kScanlineDim;

    CImage image(kFrameWidth, kFrameHeight, {kShadow.r, kShadow.g, kShadow.b, 0});
    image.paintOver(shadow, {kShadow.r, kShadow.g, kShadow.b, kShadowAlpha});
    image.paintOver(rim, {kShadow.r, kShadow.g, kShadow.b, kShadowAlpha});
    image.paintOver(bar, kBar);
    image.paintOver(leftGhost, kFringeLeft);
    image.paintOver(rightGhost, kFringeRight);
    image.paintOver(letters, kLetters);
    return image;
}

}  // namespace

CImage paintTextIf(const ArtFonts &fonts)
{
    return paintWord(fonts, {"if", 0.24f, 0.5f, 0.47f, 1.0f});
}

CImage paintTextCutAndPaste(const ArtFonts &fonts)
{
    return paintWord(fonts, {"cut & paste", 0.82f, 0.5f, 0.42f, 0.35f});
}

CImage paintTextVariables(const ArtFonts &fonts)
{
    return paintWord(fonts, {"variables", 0.66f, 0.42f, 0.36f, 0.6f});
}

CImage paintTextAlgorithms(const ArtFonts &fonts)
{
    return paintWord(fonts, {"algorithms", 0.76f, 0.56f, 0.56f, 0.45f});
}

CImage paintTextNoComments(const ArtFonts &fonts)
{
    return paintWord(fonts, {"no comments", 0.84f, 0.5f, 0.45f, 0.2f});
}

CImage paintTextLowFps(const ArtFonts &fonts)
{
    return paintWord(fonts, {"low fps", 0.56f, 0.6f, 0.38f, 0.7f});
}

CImage paintTextUglyCode(const ArtFonts &fonts)
{
    return paintWord(fonts, {"ugly code", 0.68f, 0.44f, 0.55f, 0.5f});
}

CImage paintTextWeKnow(const ArtFonts &fonts)
{
    return paintWord(fonts, {"we know", 0.58f, 0.5f, 0.46f, 1.0f});
}
