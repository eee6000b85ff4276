/*
 * Builds PNG files from plain sample arrays through libpng, reads and writes raw files, and hands
 * out paths in a per-process directory. write() packs the samples to the bit depth itself and asks
 * libpng for no transforms, so the file holds the given sample values unchanged. The directory
 * appears with the first scratchPath() call and goes when the process exits normally.
 */
#include "support/PngFixture.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace PngFixture {

int Image::channels() const
{
    switch (colourType) {
    // A palette pixel is a single index, so it counts as one channel like grey.
    case 0: case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    default: return 4;
    }
}

bool write(const std::string &path, const Image &image)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = image.channels();
    // Adding 7 rounds up to whole bytes: 5 grey pixels of 2 bits are 10 bits, and 17 / 8 gives 2
    // bytes.
    const size_t rowBytes = (static_cast<size_t>(image.width) * channels * image.bitDepth + 7) / 8;
    // The zero fill matters, because samples below 8 bits are ORed into place.
    std::vector<std::vector<png_byte>> rows(image.height, std::vector<png_byte>(rowBytes, 0));
    std::vector<png_bytep> rowPointers;
    // libpng reports an error by jumping back here with a nonzero value. The handles and the file
    // are set before this point and not reassigned until the final cleanup, so they can be
    // released here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colourType,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(image.palette.data()),
                     static_cast<int>(image.palette.size() / 3));
    png_color_16 trans{};
    // One kind of transparency is written at most: palette alphas win over the grey sample, and
    // that over the colour. With the defaults no tRNS chunk is written.
    if (!image.paletteAlpha.empty()) {
        png_set_tRNS(png, info, image.paletteAlpha.data(), static_cast<int>(image.paletteAlpha.size()),
                     nullptr);
    } else if (image.transparentGrey >= 0) {
        trans.gray = static_cast<png_uint_16>(image.transparentGrey);
        png_set_tRNS(png, info, nullptr, 0, &trans);
    } else if (image.transparentRgb[0] >= 0) {
        trans.red = static_cast<png_uint_16>(image.transparentRgb[0]);
        trans.green = static_cast<png_uint_16>(image.transparentRgb[1]);
        trans.blue = static_cast<png_uint_16>(image.transparentRgb[2]);
        png_set_tRNS(png, info, nullptr, 0, &trans);
    }
    // Samples packed most significant bits first; 16-bit samples big-endian.
    const int perRow = image.width * channels;
    for (int y = 0; y < image.height; ++y) {
        for (int i = 0; i < perRow; ++i) {
            // samples must hold width * height * channels values; the size is not checked.
            const unsigned v = image.samples[static_cast<size_t>(y) * perRow + i];
            if (image.bitDepth == 16) {
                rows[y][2 * i] = static_cast<png_byte>(v >> 8);
                rows[y][2 * i + 1] = static_cast<png_byte>(v & 0xff);
            } else if (image.bitDepth == 8) {
                rows[y][i] = static_cast<png_byte>(v);
            } else {
                const int bit = i * image.bitDepth;
                // With 2 bits, sample 5 starts at bit 10, so it goes into byte 1 shifted left by 8
                // - 2 - 2 = 4. A value too large for the bit depth would spill into its neighbour.
                rows[y][bit / 8] |= static_cast<png_byte>(v << (8 - image.bitDepth - bit % 8));
            }
        }
        // These pointers stay valid because rows is not resized after its construction.
        rowPointers.push_back(rows[y].data());
    }
    png_set_rows(png, info, rowPointers.data());
    // Needs the output, header and rows set above. For Adam7 libpng picks the passes out of these
    // full rows itself.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// Per-process directory, removed again when the process ends.
struct ScratchDir
{
    std::filesystem::path path;
    ScratchDir()
        : path(std::filesystem::path(ZORV_BINARY_DIR) / "test-scratch" /
               ("png-" + std::to_string(::getpid())))
    {
        // Process ids get reused, so a directory left by a killed run may already be here.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        // The error code overload is used because an exception leaving a destructor would end the
        // process.
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

std::string scratchPath(const std::string &name)
{
    static const ScratchDir dir;
    return (dir.path / name).string();
}

}  // namespace PngFixture
