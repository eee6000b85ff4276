#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes small PNG files for the decoder tests, independently of the reader under test.
namespace PngFixture {

struct Image
{
    int width = 0;                   // px
    int height = 0;                  // px
    int colourType = 0;              // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int bitDepth = 8;                // bits per sample: 1, 2, 4, 8 or 16
    bool interlaced = false;         // Adam7
    std::vector<uint16_t> samples;   // width * height * channels, top row first
    std::vector<uint8_t> palette;    // RGB triples, colour type 3
    std::vector<uint8_t> paletteAlpha;  // tRNS alphas of the first palette entries
    int transparentGrey = -1;        // tRNS grey sample, colour type 0, or -1
    int transparentRgb[3] = {-1, -1, -1};  // tRNS colour, colour type 2, or -1

    int channels() const;
};

// Writes image to path; false on any libpng error.
bool write(const std::string &path, const Image &image);

// Writes raw bytes to path.
void writeBytes(const std::string &path, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> readBytes(const std::string &path);

// A scratch directory under the build tree, made on first use, emptied per process.
std::string scratchPath(const std::string &name);

}  // namespace PngFixture
