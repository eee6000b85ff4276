/*
 * Decodes the show's images through the engine's own PNG loader and checks the pixels that decide
 * how they look on screen: size, alpha and edge colour. The checks go through decode and the two
 * pixel readers, so they see the same bottom-up, tightly packed rows. One test loads the whole
 * image list through the texture cache and expects nothing on stderr, and the last one runs the
 * artwork tool again and compares its output byte for byte with the files in data/gfx. Paths are
 * relative, so the tests must start in the folder that holds data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ShowFiles.h"
#include "engine/CPngLoader.h"
#include "engine/CTextureManager.h"
#include "support/GLContext.h"

namespace {

using ShowFiles::Shape;

// Keeps the loaded image and its pixel block alive together. Both pixels and image->pixels point
// to the same block, so image->pixels may be read only while this object lives.
struct Decoded
{
    std::unique_ptr<TextureImage> image;
    std::unique_ptr<unsigned char[]> pixels;
};

// A failed load gives a null image and null pixels, so callers assert on image before they read
// anything.
Decoded decode(const char *path)
{
    Decoded d;
    d.image.reset(CPngLoader().load(path));
    if (d.image)
        d.pixels.reset(d.image->pixels);
    return d;
}

bool isPowerOfTwo(int n)
{
    // A power of two has a single bit set, and subtracting 1 flips it and all bits below: 512 &
    // 511 is 0, but 768 & 767 is 512. Zero would pass the bit test, hence n > 0.
    return n > 0 && (n & (n - 1)) == 0;
}

// Alpha 0..1 of the pixel at (x, y), rows counted from the bottom as the loader stores them.
float alphaAt(const TextureImage &image, int x, int y)
{
    const int c = image.components;
    // With 2 or 4 components the last byte of a pixel is its alpha; with 1 or 3 there is none and
    // the pixel counts as opaque.
    const bool hasAlpha = c == 2 || c == 4;
    // For a 4-component image 8 wide, pixel (1, 2) has its alpha at byte (2 * 8 + 1) * 4 + 3 = 71.
    return hasAlpha ? image.pixels[(static_cast<size_t>(y) * image.width + x) * c + c - 1] / 255.0f : 1.0f;
}

// Largest channel 0..255 of the pixel at (x, y), alpha left out.
int brightestAt(const TextureImage &image, int x, int y)
{
    const int c = image.components;
    const int colours = (c == 2 || c == 4) ? c - 1 : c;
    const unsigned char *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * c];
    return *std::max_element(p, p + colours);
}

TEST(ArtworkImages, EveryImageTheShowLoadsDecodesInTheShapeItIsDrawnIn)
{
    for (const ShowFiles::Image &expected : ShowFiles::kImages) {
        SCOPED_TRACE(expected.path);
        const Decoded d = decode(expected.path);
        ASSERT_TRUE(d.image);
        ASSERT_NE(d.image->pixels, nullptr);
        const int w = d.image->width, h = d.image->height;
        switch (expected.shape) {
        case Shape::FullFrame:
            EXPECT_EQ(w, 1024);
            EXPECT_EQ(h, 512);
            break;
        case Shape::PowerOfTwo:
            EXPECT_TRUE(isPowerOfTwo(w) && isPowerOfTwo(h)) << w << "x" << h;
            break;
        case Shape::TitleStrip:
            // The ratio 202:615 is compared by cross products, which stays exact in integers:
            // 404x1230 gives 248460 on both sides.
            EXPECT_EQ(w * 615, h * 202) << w << "x" << h;
            break;
        }
        if (expected.needsAlpha) {
            EXPECT_TRUE(d.image->format == GL_LUMINANCE_ALPHA || d.image->format == GL_RGBA);
        }
    }
}

TEST(ArtworkImages, OverlaysDrawnOverEveryFrameStayMostlyTransparent)
{
    // Each layer's alpha as the timeline draws it: its colour's alpha times the image's own.
    struct Layer
    {
        const char *path;
        float strength;
    };
    const Layer specks[] = {{"data/gfx/dirt.png", 1.0f},           {"data/gfx/dirt_1.png", 0.2f},
                            {"data/gfx/dirt_2.png", 0.2f},         {"data/gfx/overlay_dots_1.png", 0.6f},
                            {"data/gfx/overlay_dots_2.png", 0.6f}, {"data/gfx/overlay_dots_3.png", 0.6f}};
    // At strength 0.2 a pixel counts from alpha byte 64 up (64 / 255 * 0.2 = 0.0502), at strength
    // 1 already from 13.
    constexpr float kVisible = 0.05f;         // effective alpha from which a pixel counts as covered
    constexpr double kMaxCoveredShare = 0.02;
    for (const Layer &layer : specks) {
        SCOPED_TRACE(layer.path);
        const Decoded d = decode(layer.path);
        ASSERT_TRUE(d.image);
        long covered = 0;
        for (int y = 0; y < d.image->height; ++y)
            for (int x = 0; x < d.image->width; ++x)
                covered += alphaAt(*d.image, x, y) * layer.strength > kVisible;
        // In a 1024x512 image the share allows 10485 covered pixels.
        EXPECT_LT(covered / double(d.image->width * d.image->height), kMaxCoveredShare);
        EXPECT_GT(covered, 0) << "an overlay with nothing on it";
    }

    // The frame layer darkens the edges only: the middle half of the picture stays untouched.
    const Decoded frame = decode("data/gfx/overlay2.png");
    ASSERT_TRUE(frame.image);
    double sum = 0.0;
    float middleMax = 0.0f;
    for (int y = 0; y < frame.image->height; ++y)
        for (int x = 0; x < frame.image->width; ++x) {
            const float a = alphaAt(*frame.image, x, y);
            sum += a;
            // These bounds are the middle half of each side of a 1024x512 picture, a quarter of
            // its area.
            if (x >= 256 && x < 768 && y >= 128 && y < 384)
                middleMax = std::max(middleMax, a);
        }
    // Exact comparison works here because alpha is a byte over 255: a single pixel of alpha 1
    // already gives 0.0039.
    EXPECT_EQ(middleMax, 0.0f);
    // With the factor 0.6 the mean alpha has to stay below 0.25.
    EXPECT_LT(0.6 * sum / (frame.image->width * frame.image->height), 0.15);
    EXPECT_GT(alphaAt(*frame.image, 0, 0), 0.5f);
}

TEST(ArtworkImages, SpritesAndAddedImagesVanishAtTheirEdges)
{
    // The sprite's square must not show: alpha 0 all round its border, a bright middle.
    const Decoded sprite = decode("data/gfx/particle2.png");
    ASSERT_TRUE(sprite.image);
    const int w = sprite.image->width, h = sprite.image->height;
    float border = 0.0f;
    for (int i = 0; i < w; ++i)
        border = std::max({border, alphaAt(*sprite.image, i, 0), alphaAt(*sprite.image, i, h - 1)});
    for (int j = 0; j < h; ++j)
        border = std::max({border, alphaAt(*sprite.image, 0, j), alphaAt(*sprite.image, w - 1, j)});
    EXPECT_EQ(border, 0.0f);
    EXPECT_GT(alphaAt(*sprite.image, w / 2, h / 2), 0.5f);

    // Images added onto the frame must be black where they end, or their quad's edge would show.
    const Decoded logo = decode("data/gfx/plenk.png");
    ASSERT_TRUE(logo.image);
    // brightestAt leaves alpha out, so an edge pixel has to be black in its colour channels even
    // where its alpha is 0.
    int logoEdge = 0;
    for (int x = 0; x < logo.image->width; ++x)
        logoEdge = std::max({logoEdge, brightestAt(*logo.image, x, 0), brightestAt(*logo.image, x, logo.image->height - 1)});
    for (int y = 0; y < logo.image->height; ++y)
        logoEdge = std::max({logoEdge, brightestAt(*logo.image, 0, y), brightestAt(*logo.image, logo.image->width - 1, y)});
    EXPECT_EQ(logoEdge, 0);

    const Decoded title = decode("data/gfx/zorv_text.png");
    ASSERT_TRUE(title.image);
    int titleEnds = 0;  // the strip scrolls in from below and out at the top
    for (int x = 0; x < title.image->width; ++x)
        titleEnds = std::max({titleEnds, brightestAt(*title.image, x, 0), brightestAt(*title.image, x, title.image->height - 1)});
    EXPECT_EQ(titleEnds, 0);
}

TEST(ArtworkImages, TextureCacheUploadsEveryImageWithoutAMessage)
{
    REQUIRE_GL();
    CTextureManager manager;
    testing::internal::CaptureStderr();
    // EXPECT rather than ASSERT lets the loop run to its end, so the capture is always closed by
    // GetCapturedStderr.
    for (const ShowFiles::Image &image : ShowFiles::kImages)
        EXPECT_NE(manager.load(image.path), 0u) << image.path;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The classic files and the first variants, painted side by side; the larger variants run the same code.
TEST(ArtworkTool, PaintsTheSameBytesOnEveryRun)
{
    const std::string folder = std::string(ZORV_BINARY_DIR) + "/artwork_repaint";
    const std::string tool = std::string(ZORV_BINARY_DIR) + "/tools/artwork/artwork";
    const int variantScale = ShowFiles::kHdScales[0];
    // With -p an existing folder is no error, so the test can run repeatedly in one build tree.
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    int classicStatus = -1, variantStatus = -1;
    std::thread classic([&] { classicStatus = std::system(("'" + tool + "' --scale 1 '" + folder + "'").c_str()); });
    // Nothing may return between the thread's start and its join, since destroying a joinable
    // thread ends the process. The statuses are therefore asserted only after the join, which also
    // makes classicStatus ready to read.
    variantStatus = std::system(("'" + tool + "' --scale " + std::to_string(variantScale) + " '" + folder + "'").c_str());
    classic.join();
    ASSERT_EQ(classicStatus, 0);
    ASSERT_EQ(variantStatus, 0);
    std::vector<std::string> names;  // under data/gfx and the repainting's folder
    for (const ShowFiles::Image &image : ShowFiles::kImages) {
        const std::string name = std::string(image.path).substr(std::string(image.path).rfind('/') + 1);
        names.push_back(name);
        if (image.hasHdVariants)
            names.push_back("hd" + std::to_string(variantScale) + "/" + name);
    }
    // The height map is added by hand, as it has its own constant beside the image list.
    names.push_back(std::string(ShowFiles::kHeightMap).substr(std::string(ShowFiles::kHeightMap).rfind('/') + 1));
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        const std::string built = readFile("data/gfx/" + name);
        const std::string repainted = readFile(folder + "/" + name);
        // Without this, two files that are both missing would compare as equal.
        ASSERT_FALSE(built.empty());
        EXPECT_TRUE(built == repainted);
    }
}

}  // namespace
