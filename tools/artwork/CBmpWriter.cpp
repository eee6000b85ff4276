/*
 * Builds a complete BMP file in memory and writes it in one go. The headers are appended byte by
 * byte, which keeps them independent of struct padding and the machine's byte order. Then come the
 * palette and the pixel rows, in the order the offsets in the headers promise.
 */
#include "CBmpWriter.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "Quantize.h"

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;  // BITMAPINFOHEADER
constexpr int kPaletteEntries = 256;
constexpr int kPaletteEntryBytes = 4;  // blue, green, red, reserved
constexpr int kRowAlignment = 4;       // bytes
constexpr int kPixelsPerMetre = 2835;  // 72 dpi

// Appends v little-endian.
void put16(std::vector<unsigned char> &out, std::uint16_t v)
{
    out.push_back(v & 0xFF);
    out.push_back(v >> 8);
}

// Appends v little-endian.
void put32(std::vector<unsigned char> &out, std::uint32_t v)
{
    // The lowest byte goes first: 1078, or 0x436, becomes 36 04 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back((v >> shift) & 0xFF);
}

}  // namespace

bool CBmpWriter::write(const CField &field, const std::string &path) const
{
    const int width = field.getWidth(), height = field.getHeight();
    // Rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8, a width of 8
    // stays 8.
    const int stride = (width + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    // 14 + 40 + 256 x 4 = 1078 bytes precede the pixels.
    const std::uint32_t pixelOffset = kFileHeaderBytes + kInfoHeaderBytes + kPaletteEntries * kPaletteEntryBytes;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(stride) * height;

    std::vector<unsigned char> out;
    out.reserve(pixelOffset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + imageBytes);
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, kInfoHeaderBytes);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));  // positive: rows stored bottom-up
    put16(out, 1);                                   // planes
    put16(out, 8);                                   // bits per pixel
    put32(out, 0);                                   // no compression
    put32(out, imageBytes);
    put32(out, kPixelsPerMetre);
    put32(out, kPixelsPerMetre);
    put32(out, kPaletteEntries);
    put32(out, 0);
    for (int i = 0; i < kPaletteEntries; ++i) {
        const unsigned char grey = static_cast<unsigned char>(i);
        out.insert(out.end(), {grey, grey, grey, 0});
    }
    // The positive height announces bottom-up rows, so the field's last row is written first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x)
            out.push_back(toByte(field.at(x, y)));
        out.insert(out.end(), stride - width, 0);
    }

    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose runs even after a short write, and its result counts because buffered data may fail
    // only when flushed.
    return std::fclose(file) == 0 && written;
}
