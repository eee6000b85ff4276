/*
 * Renders text glyph by glyph through FreeType into a coverage grid. forEachGlyph is the shared
 * walk: measure uses it to collect the ink box, draw to write pixels, and drawCentred and fitEm
 * build on those two. The single face is shared state, and each walk sets its pixel size anew, so
 * calls don't depend on the size left by an earlier one.
 */
#include "CLettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kMeasureEm = 200;  // px; the size at which fitEm measures before scaling
constexpr int kFixedShift = 6;   // FreeType's 26.6 fixed-point advances
constexpr int kMatrixShift = 16; // FreeType's 16.16 fixed-point matrices
constexpr float kByteScale = 1.0f / 255.0f;

// Calls visit(slot, penX) for each glyph of text rendered at emPx, penX in px from the origin. With a scale above 1
// each glyph's outline, hinted at emPx, is rendered scale times as large: the same shape with more pixels.
template <typename Visit>
void forEachGlyph(FT_Face face, const std::string &text, int emPx, Visit visit, int scale = 1)
{
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPx));
    const FT_Fixed grow = static_cast<FT_Fixed>(scale) << kMatrixShift;
    FT_Matrix enlarge{grow, 0, 0, grow};
    long pen = 0;  // 26.6 fixed point
    // Unsigned, so bytes above 127 don't become negative character codes; each byte is looked up
    // as one character.
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, scale == 1 ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0)
            continue;
        FT_GlyphSlot slot = face->glyph;
        if (scale != 1) {
            if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
                continue;
            // The transform changes the outline's points but not slot->advance, so the pen stays
            // in unscaled px and the visitor must multiply it by scale itself.
            FT_Outline_Transform(&slot->outline, &enlarge);
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
                continue;
        }
        // The pen keeps its fraction and only the placement drops it, so rounding doesn't add up
        // along the text: a pen of 100 is 1.56 px and places the glyph at 1.
        visit(slot, static_cast<int>(pen >> kFixedShift));
        pen += slot->advance.x;
    }
}

}  // namespace

CLettering::CLettering(const std::string &fontPath) : library(nullptr), face(nullptr)
{
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return;
    }
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0)
        face = nullptr;
}

CLettering::~CLettering()
{
    // The face must go first, because closing the library also destroys the faces opened from it.
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
}

CLettering::Ink CLettering::measure(const std::string &text, int emPx) const
{
    // Inverted extremes let the first inked glyph set all four sides. If no glyph has ink, as with
    // spaces, left stays above right and the zero box is returned.
    Ink ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    if (face)
        forEachGlyph(face, text, emPx, [&](FT_GlyphSlot slot, int penX) {
            if (slot->bitmap.width == 0 || slot->bitmap.rows == 0)
                return;
            // bitmap_top counts upwards from the baseline, so it is negated for y downwards: a
            // bitmap_top of 12 with 15 rows gives top -12 and bottom 3.
            const int left = penX + slot->bitmap_left, top = -slot->bitmap_top;
            ink.left = std::min(ink.left, left);
            ink.top = std::min(ink.top, top);
            ink.right = std::max(ink.right, left + static_cast<int>(slot->bitmap.width));
            ink.bottom = std::max(ink.bottom, top + static_cast<int>(slot->bitmap.rows));
        });
    if (ink.left > ink.right)
        return Ink{0, 0, 0, 0};
    return ink;
}

void CLettering::draw(CField &target, const std::string &text, int emPx, int originX, int originY, float value,
                      int scale) const
{
    if (!face)
        return;
    forEachGlyph(face, text, emPx, [&](FT_GlyphSlot slot, int penX) {
        const FT_Bitmap &bitmap = slot->bitmap;
        // Only origin and pen need scaling, as the bitmap offsets come from the enlarged outline
        // already: origin 10, pen 5 and scale 2 start at 30 plus bitmap_left.
        const int left = (originX + penX) * scale + slot->bitmap_left, top = originY * scale - slot->bitmap_top;
        for (int row = 0; row < static_cast<int>(bitmap.rows); ++row)
            for (int col = 0; col < static_cast<int>(bitmap.width); ++col) {
                const int x = left + col, y = top + row;
                if (x < 0 || y < 0 || x >= target.getWidth() || y >= target.getHeight())
                    continue;
                float &cell = target.at(x, y);
                // Taking the maximum keeps overlapping glyphs from adding up. Rows are stepped by
                // pitch, since it can exceed the bitmap's width.
                cell = std::max(cell, value * bitmap.buffer[row * bitmap.pitch + col] * kByteScale);
            }
    }, scale);
}

void CLettering::drawCentred(CField &target, const std::string &text, int emPx, float centreX, float centreY,
                             float value, int scale) const
{
    const Ink ink = measure(text, emPx);
    // Ink from -2 to 48 centred on 100 gives origin 77, so it covers 75 to 125. This is in
    // unscaled px; draw applies scale.
    const int originX = static_cast<int>(std::lround(centreX - (ink.left + ink.right) / 2.0f));
    const int originY = static_cast<int>(std::lround(centreY - (ink.top + ink.bottom) / 2.0f));
    draw(target, text, emPx, originX, originY, value, scale);
}

int CLettering::fitEm(const std::string &text, int widthPx, int heightPx) const
{
    const Ink ink = measure(text, kMeasureEm);
    if (ink.width() <= 0 || ink.height() <= 0)
        return kMeasureEm;
    // The tighter side decides: ink of 400 by 150 in a space of 100 by 75 gives 0.25 and 0.5,
    // hence an em of 50.
    const float byWidth = static_cast<float>(widthPx) / ink.width();
    const float byHeight = static_cast<float>(heightPx) / ink.height();
    return std::max(1, static_cast<int>(kMeasureEm * std::min(byWidth, byHeight)));
}
