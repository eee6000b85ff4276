/*
 * Converts a float picture to 8-bit rows and streams them through libpng into a file. The layout
 * picks the colour type, the bytes per pixel and the packing, and these three switches must agree,
 * since libpng reads as many bytes per row as the header implies. Each exit from write after the
 * file is opened closes it, and libpng's structures are released on success and failure alike.
 */
#include "CPngWriter.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Quantize.h"

namespace {

// PNG colour type of a layout.
int colourType(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Grey: return PNG_COLOR_TYPE_GRAY;
    case PixelLayout::GreyAlpha: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PixelLayout::Rgba: return PNG_COLOR_TYPE_RGB_ALPHA;
    default: return PNG_COLOR_TYPE_RGB;
    }
}

// Bytes per pixel of a layout.
int channels(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Grey: return 1;
    case PixelLayout::GreyAlpha: return 2;
    case PixelLayout::Rgba: return 4;
    default: return 3;
    }
}

// One row of image in the file's channel order.
void packRow(const CImage &image, int y, PixelLayout layout, std::vector<png_byte> &row)
{
    const int n = channels(layout);
    for (int x = 0; x < image.getWidth(); ++x) {
        const Colour &c = image.at(x, y);
        png_byte *out = &row[static_cast<size_t>(x) * n];
        switch (layout) {
        case PixelLayout::Grey: out[0] = toByte(luminance(c)); break;
        case PixelLayout::GreyAlpha:
            out[0] = toByte(luminance(c));
            out[1] = toByte(c.a);
            break;
        case PixelLayout::Rgba:
            out[0] = toByte(c.r), out[1] = toByte(c.g), out[2] = toByte(c.b), out[3] = toByte(c.a);
            break;
        default: out[0] = toByte(c.r), out[1] = toByte(c.g), out[2] = toByte(c.b); break;
        }
    }
}

}  // namespace

bool CPngWriter::write(const CImage &image, const std::string &path, PixelLayout layout) const
{
    // Checked before opening, so a refused layout neither creates nor empties a file at path.
    if (layout == PixelLayout::GreyBmp)
        return false;
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // info is null when only its creation failed; png must still be freed then.
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    // Built before setjmp so that an error jump doesn't cross its construction; the return in the
    // error branch then frees it normally.
    std::vector<png_byte> row(static_cast<size_t>(image.getWidth()) * channels(layout));
    // No error handler was given, so libpng reports later errors by jumping back here with a
    // nonzero result. Calls that can fail must stay below this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.getWidth(), image.getHeight(), 8, colourType(layout), PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The header must be complete and written before the first row.
    png_write_info(png, info);
    for (int y = 0; y < image.getHeight(); ++y) {
        packRow(image, y, layout, row);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a write error such as a full disk may show only here and
    // has to count as failure.
    return std::fclose(file) == 0;
}
