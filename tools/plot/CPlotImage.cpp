/*
 * Keeps the picture as packed RGB bytes, top row first, and writes it out through libpng. Lines
 * and digits are drawn through the one clipped pixel call, so shapes may hang over an edge. Saving
 * hands the stored rows to the encoder unchanged.
 */
#include "CPlotImage.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kGlyphWidth = 3;    // px of a digit before scaling
constexpr int kGlyphHeight = 5;   // px
constexpr int kGlyphGap = 1;      // px between digits
// Rows of each digit, three bits per row, most significant bit on the left.
constexpr unsigned char kDigits[10][kGlyphHeight] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

}  // namespace

CPlotImage::CPlotImage(int width, int height, Colour background)
    : width(width), height(height), rgb(static_cast<size_t>(width) * height * 3)
{
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = background.r;
        rgb[i + 1] = background.g;
        rgb[i + 2] = background.b;
    }
}

void CPlotImage::pixel(int x, int y, Colour c)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    // The cast comes first so that the product is computed in size_t rather than int.
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    rgb[i] = c.r;
    rgb[i + 1] = c.g;
    rgb[i + 2] = c.b;
}

void CPlotImage::column(int x, int y0, int y1, Colour c)
{
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        pixel(x, y, c);
}

void CPlotImage::row(int x0, int x1, int y, Colour c)
{
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
        pixel(x, y, c);
}

// Each character takes a cell of 4 x scale px, so at scale 2 the third starts at x + 16. A minus
// sign has no glyph and leaves its cell blank.
void CPlotImage::number(int x, int y, int value, int scale, Colour c)
{
    const std::string text = std::to_string(value);
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9')
            continue;
        const unsigned char *glyph = kDigits[text[k] - '0'];
        const int left = x + static_cast<int>(k) * (kGlyphWidth + kGlyphGap) * scale;
        // Bit value 4 is the left column, so a row of 6 inks the left two of three. The s loop
        // fills a scale x scale block: at scale 2, s = 3 is its lower right pixel.
        for (int gy = 0; gy < kGlyphHeight; ++gy)
            for (int gx = 0; gx < kGlyphWidth; ++gx)
                if (glyph[gy] & (4 >> gx))
                    for (int s = 0; s < scale * scale; ++s)
                        pixel(left + gx * scale + s % scale, y + gy * scale + s / scale, c);
    }
}

bool CPlotImage::save(const std::string &path) const
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in a later call lands in
    // the same clean-up as a failed allocation.
    if (!png || !info || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a full disk may only show here.
    return std::fclose(file) == 0;
}
