/*
 * Tests CPngLoader by writing PNG files to scratch paths, loading them through decode() and
 * comparing the result with a second source. Generated images are checked against
 * expectedPixels(), a folder of conformance images against ImageMagick, and unusable files against
 * the error text and the heap in use. Loaded pixels run bottom row first, while the generated
 * samples and ImageMagick's output run top row first, so the helpers flip rows before comparing.
 * Stderr is captured around loads whose messages matter, and a capture has to be taken back before
 * the next one starts.
 */
#include <gtest/gtest.h>

#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/PngFixture.h"
#include "engine/CPngLoader.h"

namespace {

using PngFixture::Image;

// Result of one load: image is null when the loader refused the file, and pixels holds a copy of
// the data, so image->pixels is null by the time a test sees it.
struct Decoded
{
    std::unique_ptr<TextureImage> image;
    std::vector<uint8_t> pixels;
};

Decoded decode(const std::string &path)
{
    Decoded d;
    d.image.reset(CPngLoader().load(path.c_str()));
    if (d.image && d.image->pixels) {
        // Rows are taken as tightly packed, with no padding: width x height x components bytes.
        const size_t n = static_cast<size_t>(d.image->width) * d.image->height * d.image->components;
        d.pixels.assign(d.image->pixels, d.image->pixels + n);
        // The buffer is released here, after copying; the leak test depends on decode() keeping
        // nothing alive once its result is gone.
        delete[] d.image->pixels;
        d.image->pixels = nullptr;
    }
    return d;
}

// Sample values that use the whole range of the depth and differ in both bytes at 16 bits.
uint16_t sampleAt(int x, int y, int c, int depth, int paletteSize)
{
    // The step differs for x, y and channel, so swapped rows, columns or channels show up as wrong
    // values.
    const unsigned v = static_cast<unsigned>(x * 7 + y * 13 + c * 3 + 1);
    if (paletteSize > 0)
        return static_cast<uint16_t>(v % paletteSize);
    // The product wraps at 32 bits and the cast keeps bits 8 to 23. For v = 1 that gives 0x3779,
    // so taking the low byte in place of the high one would be noticed.
    if (depth == 16)
        return static_cast<uint16_t>((v * 2654435761u) >> 8);
    return static_cast<uint16_t>(v % (1u << depth));
}

Image makeImage(int w, int h, int colourType, int depth, bool interlaced)
{
    Image image;
    image.width = w;
    image.height = h;
    image.colourType = colourType;
    image.bitDepth = depth;
    image.interlaced = interlaced;
    if (colourType == 3) {
        // A palette image gets all the entries its depth can index, 4 at 2 bits and 16 at 4 bits.
        // The casts wrap: red of entry 7 is 283, stored as 27.
        const int entries = 1 << depth;
        for (int i = 0; i < entries; ++i)
            image.palette.insert(image.palette.end(), {static_cast<uint8_t>(40 * i + 3),
                                                       static_cast<uint8_t>(255 - 30 * i),
                                                       static_cast<uint8_t>(17 * i)});
    }
    // Zero for images without a palette, which makes sampleAt() use the range of the bit depth
    // instead.
    const int paletteSize = static_cast<int>(image.palette.size() / 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < image.channels(); ++c)
                image.samples.push_back(sampleAt(x, y, c, depth, paletteSize));
    return image;
}

// What any PNG decoder must yield at 8 bits per channel, bottom row first.
std::vector<uint8_t> expectedPixels(const Image &image, int *components)
{
    const int channels = image.channels();
    const bool paletteAlpha = !image.paletteAlpha.empty();
    // A transparent colour counts as set when it is not negative; 0 is a valid key.
    const bool keyAlpha = image.transparentGrey >= 0 || image.transparentRgb[0] >= 0;
    *components = image.colourType == 3 ? (paletteAlpha ? 4 : 3) : channels + (keyAlpha ? 1 : 0);
    // 16-bit samples are cut to their high byte, not rounded. Smaller depths are stretched to the
    // full range: at 2 bits, 1 becomes 85, 2 becomes 170 and 3 becomes 255.
    auto to8 = [&](unsigned s) -> uint8_t {
        if (image.bitDepth == 16)
            return static_cast<uint8_t>(s >> 8);
        return static_cast<uint8_t>(s * 255 / ((1u << image.bitDepth) - 1));
    };
    std::vector<uint8_t> out;
    // Samples are stored top row first, so walking y downwards yields the bottom row first.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const uint16_t *s = &image.samples[(static_cast<size_t>(y) * image.width + x) * channels];
            if (image.colourType == 3) {
                out.insert(out.end(), image.palette.begin() + 3 * s[0], image.palette.begin() + 3 * s[0] + 3);
                // The alpha list may be shorter than the palette; entries past its end are opaque.
                // With {0, 128} and four entries, entries 2 and 3 get 255.
                if (paletteAlpha)
                    out.push_back(s[0] < image.paletteAlpha.size() ? image.paletteAlpha[s[0]] : 255);
                continue;
            }
            for (int c = 0; c < channels; ++c)
                out.push_back(to8(s[c]));
            // The key is compared with the raw sample, before scaling to 8 bits, because two
            // different 16-bit values can share a high byte.
            if (image.transparentGrey >= 0)
                out.push_back(s[0] == image.transparentGrey ? 0 : 255);
            if (image.transparentRgb[0] >= 0) {
                // A pixel is transparent only if all three channels match the key.
                const bool key = s[0] == image.transparentRgb[0] && s[1] == image.transparentRgb[1] &&
                                 s[2] == image.transparentRgb[2];
                out.push_back(key ? 0 : 255);
            }
        }
    }
    return out;
}

GLenum formatOf(int components)
{
    // Indexed by component count minus one, so components must be 1 to 4.
    const GLenum formats[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    return formats[components - 1];
}

TEST(PngLoader, DecodesEveryColourTypeToEightBitsBottomRowFirst)
{
    struct Case
    {
        const char *name;
        Image image;
    };
    std::vector<Case> cases = {
        {"palette 2-bit tRNS", makeImage(5, 3, 3, 2, false)},
        {"grey 8-bit", makeImage(3, 2, 0, 8, false)},
        {"grey 8-bit tRNS", makeImage(7, 3, 0, 8, false)},
        {"grey 2-bit", makeImage(9, 2, 0, 2, false)},
        {"grey 1-bit interlaced", makeImage(13, 11, 0, 1, true)},
        {"RGB 16-bit", makeImage(3, 3, 2, 16, false)},
        {"RGB 8-bit interlaced", makeImage(11, 7, 2, 8, true)},
        {"RGB 8-bit tRNS", makeImage(6, 5, 2, 8, false)},
        {"palette 4-bit tRNS interlaced", makeImage(13, 9, 3, 4, true)},
        {"palette 1-bit", makeImage(17, 1, 3, 1, false)},
        {"grey+alpha 16-bit", makeImage(3, 2, 4, 16, false)},
        {"RGBA 8-bit", makeImage(1, 5, 6, 8, false)},
    };
    // Transparency is added by position in the list above, so inserting or moving a case means
    // adjusting these indices.
    cases[0].image.paletteAlpha = {0, 128};
    // Sample 4 is x = 4, y = 0, with value 4 x 7 + 1 = 29. No other pixel of this 7 x 3 image has
    // it, so exactly one pixel turns transparent.
    cases[2].image.transparentGrey = cases[2].image.samples[4];
    // Pixel 8 of a 6-wide image is x = 2, y = 1, which makes the key 28, 31, 34.
    const uint16_t *key = &cases[7].image.samples[3 * 8];
    cases[7].image.transparentRgb[0] = key[0];
    cases[7].image.transparentRgb[1] = key[1];
    cases[7].image.transparentRgb[2] = key[2];
    cases[8].image.paletteAlpha = {255, 0, 77};

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = PngFixture::scratchPath("decode" + std::to_string(i) + ".png");
        ASSERT_TRUE(PngFixture::write(path, c.image));
        int components = 0;
        const std::vector<uint8_t> expected = expectedPixels(c.image, &components);

        // The capture ends before the next ASSERT can leave the test; GoogleTest aborts if a
        // second capture starts while one is open.
        testing::internal::CaptureStderr();
        Decoded d = decode(path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no libpng warnings either
        ASSERT_TRUE(d.image);
        EXPECT_EQ(d.image->width, c.image.width);
        EXPECT_EQ(d.image->height, c.image.height);
        EXPECT_EQ(d.image->components, components);
        EXPECT_EQ(d.image->format, formatOf(components));
        EXPECT_EQ(d.pixels, expected);
    }
}

// Reads a file through ImageMagick as raw 16-bit RGBA (file gamma ignored) and keeps the high bytes.
bool decodeWithImageMagick(const std::string &path, std::vector<uint8_t> *rgba)
{
    // Most significant byte first puts the high byte of a sample in sample[0]. An 8-bit value v is
    // widened to v x 257, whose high byte is v again, and 16-bit samples lose their low byte just
    // as in the loader.
    const std::string command = "convert '" + path + "' -set colorspace sRGB -depth 16 -endian MSB rgba:- 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    unsigned char sample[2];
    while (std::fread(sample, 1, 2, pipe) == 2)
        rgba->push_back(sample[0]);
    // pclose() comes first so that the pipe is closed even when nothing was read. A missing
    // convert still gives a valid pipe and shows up only here, as a non-zero exit status.
    return pclose(pipe) == 0 && !rgba->empty();
}

// The decoder's output widened to RGBA, top row first, as ImageMagick writes it.
std::vector<uint8_t> toRgbaTopDown(const Decoded &d)
{
    const int w = d.image->width, h = d.image->height, n = d.image->components;
    std::vector<uint8_t> out;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t *p = &d.pixels[(static_cast<size_t>(y) * w + x) * n];
            // One or two components mean grey, which is repeated into red, green and blue; without
            // an alpha component the pixel is opaque.
            const bool grey = n <= 2;
            out.insert(out.end(), {p[0], grey ? p[0] : p[1], grey ? p[0] : p[2]});
            out.push_back(n == 2 ? p[1] : n == 4 ? p[3] : 255);
        }
    }
    return out;
}

TEST(PngLoader, MatchesImageMagickOnTheConformanceSuite)
{
    const std::filesystem::path suite = ZORV_PNGSUITE_DIR;
    if (!std::filesystem::is_directory(suite))
        GTEST_SKIP() << "no conformance images at " << suite << " (set ZORV_PNGSUITE_DIR to use another folder)";
    std::vector<uint8_t> probe;
    // Trying one known image first separates a missing tool, which skips the test, from a decoding
    // failure later, which fails it.
    if (!decodeWithImageMagick((suite / "basn0g08.png").string(), &probe))
        GTEST_SKIP() << "ImageMagick convert not available";
    int compared = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(suite)) {
        if (entry.path().extension() != ".png")
            continue;
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        std::vector<uint8_t> reference;
        // The folder, subfolders included, may hold only .png files that ImageMagick can decode; a
        // deliberately broken one would stop the test here.
        ASSERT_TRUE(decodeWithImageMagick(path, &reference));
        Decoded d = decode(path);
        ASSERT_TRUE(d.image);
        EXPECT_EQ(toRgbaTopDown(d), reference);
        ++compared;
    }
    // Without this a walk that matched no file would pass.
    EXPECT_GT(compared, 0);
}

std::vector<uint8_t> validPngBytes()
{
    const std::string path = PngFixture::scratchPath("valid.png");
    PngFixture::write(path, makeImage(16, 16, 2, 8, false));
    return PngFixture::readBytes(path);
}

TEST(PngLoader, ReportsUnopenableAndNonPngFilesExactly)
{
    const std::string missing = PngFixture::scratchPath("missing.png");
    const std::string text = PngFixture::scratchPath("text.png");
    const std::string shortFile = PngFixture::scratchPath("short.png");
    PngFixture::writeBytes(text, std::vector<uint8_t>(100, 'x'));
    // Correct as far as it goes, but only 4 of the 8 signature bytes; the text file is long enough
    // and has the wrong bytes.
    PngFixture::writeBytes(shortFile, {0x89, 'P', 'N', 'G'});
    struct Case { std::string path; std::string message; };
    const Case cases[] = {
        {missing, "error: couldn't open \"" + missing + "\"!\n"},
        {text, "error: \"" + text + "\" is not a valid PNG image!\n"},
        {shortFile, "error: \"" + shortFile + "\" is not a valid PNG image!\n"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(decode(c.path).image);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

// Bytes of a valid file damaged in one way.
struct Damage
{
    const char *name;
    // Takes the bytes by value, so damaging them leaves the caller's valid file intact for the
    // next case. A plain function pointer accepts only lambdas without captures.
    std::vector<uint8_t> (*apply)(std::vector<uint8_t>);
};

// Sets the IHDR size to a million pixels each way and fixes the chunk's CRC.
std::vector<uint8_t> hugeHeader(std::vector<uint8_t> b)
{
    // Width is at byte 16 and height at 20, after the 8-byte signature, the chunk length and the
    // chunk type. Both are big-endian, and 0x000f4240 is 1000000.
    for (int i : {16, 20}) {
        b[i] = 0x00; b[i + 1] = 0x0f; b[i + 2] = 0x42; b[i + 3] = 0x40;
    }
    // The CRC covers the 4 type bytes and 13 data bytes from offset 12 and is stored at 29. Left
    // stale, it would make this the same case as the wrong header CRC.
    uLong crc = crc32(0, b.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        b[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return b;
}

const Damage kDamages[] = {
    {"signature only", [](std::vector<uint8_t> b) { b.resize(8); return b; }},
    {"cut inside the header", [](std::vector<uint8_t> b) { b.resize(20); return b; }},
    {"cut inside the image data", [](std::vector<uint8_t> b) { b.resize(b.size() / 2); return b; }},
    {"end chunk missing", [](std::vector<uint8_t> b) { b.resize(b.size() - 12); return b; }},
    {"image data scrambled", [](std::vector<uint8_t> b) {
         // Starts beyond the signature and header chunk, which take 33 bytes, and stops 16 bytes
         // early to spare the 12-byte end chunk and the CRC before it.
         for (size_t i = 45; i < b.size() - 16; i += 3)
             b[i] ^= 0x5a;
         return b;
     }},
    {"header CRC wrong", [](std::vector<uint8_t> b) { b[30] ^= 0xff; return b; }},
    {"huge declared size", hugeHeader},
};

TEST(PngLoader, DamagedFilesFailWithoutLeaking)
{
    const std::vector<uint8_t> valid = validPngBytes();
    for (const Damage &damage : kDamages) {
        SCOPED_TRACE(damage.name);
        const std::string path = PngFixture::scratchPath("damaged.png");
        PngFixture::writeBytes(path, damage.apply(valid));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(decode(path).image);
        // One line naming the file, in place of libpng's own unlabelled text.
        const std::string message = testing::internal::GetCapturedStderr();
        // rfind() with position 0 can match only at the start, so this is a prefix test; the rest
        // of the line may vary with the damage.
        EXPECT_EQ(message.rfind("error: \"" + path + "\" is ", 0), 0u) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_EQ(message.find("libpng"), std::string::npos) << message;
        testing::internal::CaptureStderr();
        // Same heap in use after many failures as after the first few (which may set up stdio and libpng).
        for (int i = 0; i < 3; ++i)
            decode(path);
        // uordblks is the number of bytes glibc's malloc has handed out. Nothing that stays
        // allocated may be created between the two readings, or the exact comparison fails.
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 20; ++i)
            decode(path);
        EXPECT_EQ(mallinfo2().uordblks, before);
        // The text is dropped, but the call is needed to end the capture before the next damage
        // starts its own.
        testing::internal::GetCapturedStderr();
    }
}

}  // namespace
