/*
 * Lays reduced frames out on one grey sheet held in memory and writes it as a PNG. The constructor
 * sizes the sheet and loads the font; place averages a frame into its grid cell, then has drawText
 * blend the label beneath it. Cells that are not placed stay background in the file, and a font
 * that fails to load costs only the labels.
 */
#include "capture/CContactSheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "capture/PngFile.h"

namespace {

constexpr int kGap = 8;             // px around and between tiles
constexpr int kLabelStrip = 24;     // px under each tile for its label
constexpr int kLabelEm = 14;        // px
constexpr int kLabelBaseline = 19;  // px from the strip's top
constexpr unsigned char kBackground = 24;  // grey level of the sheet
constexpr unsigned char kLabelGrey = 220;

}  // namespace

CContactSheet::CContactSheet(int count, int frameWidth, int frameHeight, const char *fontPath)
    : frameWidth(frameWidth), frameHeight(frameHeight), tileWidth(frameWidth / kReduction),
      tileHeight(frameHeight / kReduction), width(0), height(0), library(nullptr), face(nullptr)
{
    // Rounds up to whole rows, one at least: 7 frames give (7 + 5) / 6 = 2 rows, and 0 frames
    // still give 1.
    const int rows = (std::max(count, 1) + kColumns - 1) / kColumns;
    width = kGap + kColumns * (tileWidth + kGap);
    height = kGap + rows * (tileHeight + kLabelStrip + kGap);
    pixels.assign(static_cast<size_t>(width) * height * 3, kBackground);
    if (FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return;
    }
    if (FT_New_Face(library, fontPath, 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, kLabelEm) != 0)
        face = nullptr;
}

CContactSheet::~CContactSheet()
{
    // The face goes first: closing the library also frees the faces opened from it.
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
}

void CContactSheet::place(int index, const unsigned char *rgb, const std::string &label)
{
    const int left = kGap + (index % kColumns) * (tileWidth + kGap);
    const int top = kGap + (index / kColumns) * (tileHeight + kLabelStrip + kGap);
    // An index below the last row would be written past the end of pixels, so it is dropped. Spare
    // cells in the last row still take a frame.
    if (top + tileHeight + kLabelStrip > height)
        return;
    constexpr int kArea = kReduction * kReduction;
    for (int y = 0; y < tileHeight; ++y)
        for (int x = 0; x < tileWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                // frameWidth stays the row stride, so source pixels beyond the last whole block
                // are skipped without shifting the rows below.
                for (int sy = 0; sy < kReduction; ++sy)
                    for (int sx = 0; sx < kReduction; ++sx)
                        sum += rgb[(static_cast<size_t>(y * kReduction + sy) * frameWidth + x * kReduction + sx) * 3 + c];
                pixels[(static_cast<size_t>(top + y) * width + left + x) * 3 + c] =
                    static_cast<unsigned char>((sum + kArea / 2) / kArea);
            }
    drawText(label, left, top + tileHeight + kLabelBaseline);
}

bool CContactSheet::write(const std::string &path) const
{
    return writeRgbPng(path, width, height, pixels.data());
}

void CContactSheet::drawText(const std::string &text, int x, int y)
{
    if (!face)
        return;
    for (const char character : text) {
        if (FT_Load_Char(face, static_cast<unsigned char>(character), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap &bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // The pen stands on the baseline; bitmap_top counts upwards from it while sheet
                // rows grow downwards, hence the subtraction.
                const int px = x + glyph->bitmap_left + static_cast<int>(column);
                const int py = y - glyph->bitmap_top + static_cast<int>(row);
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                const int coverage = bitmap.buffer[row * bitmap.pitch + column];
                for (int c = 0; c < 3; ++c) {
                    unsigned char &out = pixels[(static_cast<size_t>(py) * width + px) * 3 + c];
                    // Moves the pixel towards the label grey by its coverage: on background 24,
                    // coverage 128 gives 24 + 196 * 128 / 255 = 122.
                    out = static_cast<unsigned char>(out + (kLabelGrey - out) * coverage / 255);
                }
            }
        // FreeType gives the advance in 64ths of a pixel.
        x += static_cast<int>(glyph->advance.x >> 6);
    }
}
