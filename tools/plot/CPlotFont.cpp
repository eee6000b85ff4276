/*
 * Measures and draws text through FreeType one byte at a time. Loading picks the font's first
 * fixed size and stores its line metrics; drawing then renders a glyph, copies its ink to the
 * image and moves the pen by the glyph's advance. Without a face, text measures 0 and nothing is
 * drawn.
 */
#include "CPlotFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr int kFixedShift = 6;  // FreeType's 26.6 fixed point

}  // namespace

CPlotFont::~CPlotFont()
{
    // The face belongs to the library, so it has to go first.
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
}

bool CPlotFont::load(const std::string &path)
{
    if (!library && FT_Init_FreeType(&library) != 0)
        return false;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        face = nullptr;
        return false;
    }
    if (face->num_fixed_sizes < 1 || FT_Set_Pixel_Sizes(face, 0, face->available_sizes[0].height) != 0)
        return false;
    height = static_cast<int>(face->size->metrics.height >> kFixedShift);
    ascent = static_cast<int>(face->size->metrics.ascender >> kFixedShift);
    return true;
}

int CPlotFont::width(const std::string &text) const
{
    int across = 0;
    // The cast keeps bytes above 127 from turning into negative, hence huge, character codes.
    for (const char character : text)
        if (face && FT_Load_Char(face, static_cast<unsigned char>(character), FT_LOAD_DEFAULT) == 0)
            across += static_cast<int>(face->glyph->advance.x >> kFixedShift);
    return across;
}

void CPlotFont::write(CPlotImage &image, int x, int y, const std::string &text, CPlotImage::Colour c) const
{
    if (!face)
        return;
    int pen = x;
    for (const char character : text) {
        if (FT_Load_Char(face, static_cast<unsigned char>(character), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const int left = pen + glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline: with y 10, ascent 11 and bitmap_top 8 the
        // glyph starts at row 13.
        const int top = y + ascent - glyph->bitmap_top;
        for (unsigned gy = 0; gy < glyph->bitmap.rows; ++gy) {
            const unsigned char *bits = glyph->bitmap.buffer + static_cast<long>(gy) * glyph->bitmap.pitch;
            for (unsigned gx = 0; gx < glyph->bitmap.width; ++gx) {
                // Mono bitmaps pack eight pixels to a byte, leftmost in the top bit: gx 10 tests
                // byte 1 with mask 0x20.
                const bool ink = glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bits[gx >> 3] & (0x80 >> (gx & 7)))
                                                                                  : bits[gx] >= 128;
                if (ink)
                    image.pixel(left + static_cast<int>(gx), top + static_cast<int>(gy), c);
            }
        }
        pen += static_cast<int>(glyph->advance.x >> kFixedShift);
    }
}
