// What every frame is made of, read back from the window on both render paths: the scene passes mixed
// through the trail texture, the fade quad of a node, and the overlay layers the timeline lays on top.
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "demo/CDemo.h"
#include "demo/CEffectNode.h"
#include "engine/CEngine.h"
#include "engine/CRenderPath.h"
#include "engine/CTextureManager.h"
#include "scene/CScene.h"
#include "support/GLContext.h"

namespace {

using Colour = std::array<double, 3>;

constexpr double kTolerance = 3.5 / 255;  // a few 8-bit roundings along the passes

// A scene whose picture is one flat colour over the render area.
class FlatScene : public virtual CScene
{
public:
    explicit FlatScene(const Colour &colour) : colour(colour) {}
    void draw() override
    {
        GLContext::fillRenderArea(static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                                  static_cast<float>(colour[2]));
    }
    Colour colour;
};

// The start of every frame: clear, and the cleared (black) render area copied into the trail texture.
void startFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, CEngine::instance()->getTrailTexture());
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, kRenderOffsetY, kRenderWidth, kRenderHeight, 0);
}

// Pixel of the render area at overlay coordinates (x from the left, y from the top), 0 to 1.
Colour pixelAt(int x, int y)
{
    const std::array<int, 3> p = GLContext::readPixel(x, kRenderOffsetY + kRenderHeight - 1 - y);
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
}

Colour scaled(const Colour &c, double f)
{
    return {c[0] * f, c[1] * f, c[2] * f};
}

Colour sum(const Colour &a, const Colour &b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

// Source-over blend of colour at alpha onto dst.
Colour over(const Colour &dst, const Colour &colour, double alpha)
{
    alpha = std::min(1.0, std::max(0.0, alpha));
    return sum(scaled(colour, alpha), scaled(dst, 1.0 - alpha));
}

void expectColour(const Colour &actual, const Colour &expected, const std::string &what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], kTolerance) << what << ", channel " << "RGB"[c];
}

// Every test here runs once per render path and puts the previous path back afterwards.
class FramePicture : public ::testing::TestWithParam<RenderMode>
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        previous = CRenderPath::mode();
        CRenderPath::setMode(GetParam());
        glDisable(GL_FOG);
        glDisable(GL_LIGHTING);
    }
    void TearDown() override { CRenderPath::setMode(previous); }

    RenderMode previous = RenderMode::Fast;
};

}  // namespace

// Names the path in test listings.
void PrintTo(RenderMode mode, std::ostream *out)
{
    *out << CRenderPath::name(mode);
}

namespace {

std::string modeName(const testing::TestParamInfo<RenderMode> &info)
{
    return info.param == RenderMode::Fast ? "Fast" : "Reference";
}

// Points spread over the render area, corners included.
const std::array<std::array<int, 2>, 5> kSpots = {{{0, 0}, {1023, 0}, {512, 256}, {0, 511}, {1023, 511}}};

}  // namespace

using TrailMixing = FramePicture;
using FadeQuad = FramePicture;

TEST_P(TrailMixing, OneTrackShowsItsSceneAtNineTenths)
{
    const Colour c = {0.8, 0.6, 0.4};
    FlatScene scene(c);
    CEffectNode node(0, 10000, &scene);
    startFrame();
    node.draw(5000);
    for (const auto &spot : kSpots)
        expectColour(pixelAt(spot[0], spot[1]), scaled(c, 0.9), "at " + std::to_string(spot[0]) + "," +
                                                                     std::to_string(spot[1]));
}

TEST_P(TrailMixing, SecondTrackAddsNineTenthsOverEightyOnePercent)
{
    const Colour first = {0.6, 0.2, 0.0}, second = {0.1, 0.3, 0.5};
    FlatScene a(first), b(second);
    CEffectNode lower(0, 10000, &a), upper(0, 10000, &b);
    startFrame();
    lower.draw(5000);
    upper.draw(5000);
    const Colour expected = sum(scaled(first, 0.81), scaled(second, 0.9));
    for (const auto &spot : kSpots)
        expectColour(pixelAt(spot[0], spot[1]), expected, "at " + std::to_string(spot[0]) + "," +
                                                              std::to_string(spot[1]));
}

// The first track is in the middle of its fade-in: its black quad is on screen but not in the trail,
// so the second track's pass shows the first scene at 0.81 undimmed.
TEST_P(TrailMixing, FirstTracksFadeQuadIsNotCarriedToTheSecond)
{
    const Colour first = {0.6, 0.2, 0.0}, second = {0.1, 0.3, 0.5};
    FlatScene a(first), b(second);
    CEffectNode fading(0, 10000, &a), upper(0, 10000, &b);
    startFrame();
    fading.draw(150);
    expectColour(pixelAt(512, 256), scaled(first, 0.9 * 0.5), "the first track alone, half faded");
    upper.draw(150);
    expectColour(pixelAt(512, 256), over(sum(scaled(first, 0.81), scaled(second, 0.9)), {0, 0, 0}, 0.5),
                 "both tracks, under the second's own fade quad");
}

// A node of 1000 ms from 2000: black quad alpha 1 - local/300 in the first 300 ms, none in the middle,
// (local - 700) / 300 in the last 300 ms, over the whole render area.
TEST_P(FadeQuad, IsBlackOverTheWholeAreaWithTheAlphaOfTheFade)
{
    const Colour c = {0.8, 0.6, 0.4};
    FlatScene scene(c);
    CEffectNode node(2000, 1000, &scene);
    struct Case
    {
        int local;
        double alpha;  // 0: no quad
    };
    for (const Case &k : {Case{0, 1.0}, Case{150, 0.5}, Case{225, 0.25}, Case{299, 1.0 / 300}, Case{300, 0.0},
                          Case{700, 0.0}, Case{775, 0.25}, Case{850, 0.5}, Case{999, 299.0 / 300}}) {
        startFrame();
        node.draw(2000 + k.local);
        const Colour expected = over(scaled(c, 0.9), {0, 0, 0}, k.alpha);
        for (const auto &spot : kSpots)
            expectColour(pixelAt(spot[0], spot[1]), expected,
                         "local " + std::to_string(k.local) + " at " + std::to_string(spot[0]) + "," +
                             std::to_string(spot[1]));
        // Nothing beyond the render area: the letterbox rows stay black.
        EXPECT_EQ(GLContext::readPixel(512, kRenderOffsetY - 1), (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(GLContext::readPixel(512, kRenderOffsetY + kRenderHeight), (std::array<int, 3>{0, 0, 0}));
    }
}

TEST_P(FadeQuad, IsNotPartOfTheTrailTexture)
{
    const Colour c = {0.8, 0.6, 0.4};
    FlatScene scene(c);
    CEffectNode node(0, 1000, &scene);
    startFrame();
    node.draw(0);  // fully covered by black on screen
    expectColour(pixelAt(512, 256), {0, 0, 0}, "on screen");
    std::vector<unsigned char> trail(static_cast<size_t>(kRenderWidth) * kRenderHeight * 4);
    glBindTexture(GL_TEXTURE_2D, CEngine::instance()->getTrailTexture());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, trail.data());
    const size_t middle = (static_cast<size_t>(256) * kRenderWidth + 512) * 4;
    expectColour({trail[middle] / 255.0, trail[middle + 1] / 255.0, trail[middle + 2] / 255.0}, scaled(c, 0.9),
                 "in the trail texture");
}

INSTANTIATE_TEST_SUITE_P(, TrailMixing, ::testing::Values(RenderMode::Reference, RenderMode::Fast), modeName);
INSTANTIATE_TEST_SUITE_P(, FadeQuad, ::testing::Values(RenderMode::Reference, RenderMode::Fast), modeName);

namespace {

// Writes a 1024x512 RGBA PNG whose pixel at column x, row y (row 0 on top) is texel(x, y).
template <typename Texel>
void writeLayer(const std::string &path, Texel texel)
{
    std::vector<unsigned char> row(static_cast<size_t>(kRenderWidth) * 4);
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, kRenderWidth, kRenderHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kRenderHeight; ++y) {
        for (int x = 0; x < kRenderWidth; ++x) {
            const std::array<int, 4> t = texel(x, y);
            for (int c = 0; c < 4; ++c)
                row[static_cast<size_t>(x) * 4 + c] = static_cast<unsigned char>(t[c]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Layers whose texels are known, in a data folder of their own:
// dots k (1 to 3): opaque white in the 40 columns from 300 k, clear elsewhere;
// frame overlay: opaque (128, 255, 255) everywhere; the two tinted dirt layers: opaque white;
// dirt: (51, 102, 204) at alpha 128 in the upper half, clear in the lower half.
constexpr int kStripeWidth = 40;  // px
constexpr int kStripeStep = 300;  // px
const Colour kFrameTexel = {128 / 255.0, 1.0, 1.0};
const Colour kDirtTexel = {51 / 255.0, 102 / 255.0, 204 / 255.0};
constexpr double kDirtAlpha = 128 / 255.0;

class Overlays : public FramePicture
{
protected:
    void SetUp() override
    {
        FramePicture::SetUp();
        if (IsSkipped())
            return;
        folder = std::filesystem::path(ZORV_BINARY_DIR) / "overlay-layers";
        std::filesystem::create_directories(folder / "data" / "gfx");
        const std::filesystem::path gfx = folder / "data" / "gfx";
        for (int k = 1; k <= 3; ++k)
            writeLayer((gfx / ("overlay_dots_" + std::to_string(k) + ".png")).string(), [k](int x, int) {
                const bool in = x >= kStripeStep * k && x < kStripeStep * k + kStripeWidth;
                return std::array<int, 4>{255, 255, 255, in ? 255 : 0};
            });
        writeLayer((gfx / "overlay2.png").string(), [](int, int) { return std::array<int, 4>{128, 255, 255, 255}; });
        for (const char *name : {"dirt_1.png", "dirt_2.png"})
            writeLayer((gfx / name).string(), [](int, int) { return std::array<int, 4>{255, 255, 255, 255}; });
        writeLayer((gfx / "dirt.png").string(), [](int, int y) {
            return std::array<int, 4>{51, 102, 204, y < kRenderHeight / 2 ? 128 : 0};
        });
        // The timeline loads its layers from data/gfx under the working directory.
        const std::filesystem::path home = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        demo = std::make_unique<CDemo>();
        const GLuint dirt = CEngine::instance()->textureManager->load("data/gfx/dirt.png");
        std::filesystem::current_path(home);
        std::vector<unsigned char> texels(static_cast<size_t>(kRenderWidth) * kRenderHeight * 4);
        glBindTexture(GL_TEXTURE_2D, dirt);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        if (texels[0] != 51 || texels[3] != 0)
            GTEST_SKIP() << "the show's own layers were loaded earlier in this process; run this test alone";
    }

    // The expected colour at a spot without tracks: layers in order over black.
    static Colour expected(int t, bool inDots, bool upperHalf)
    {
        Colour d = {0, 0, 0};
        if (inDots)
            d = over(d, {1, 1, 0}, 0.6);  // white modulated by (1, 1, 0) at 0.6
        d = over(d, {kFrameTexel[0], kFrameTexel[1], 0}, 0.6);
        d = over(d, {0.5, 1, 0.5}, 0.2 * std::sin(t / 3000.0));
        d = over(d, {0.5, 0.5, 1}, 0.2 * std::sin(t / 5000.0));
        if (upperHalf)
            d = over(d, kDirtTexel, kDirtAlpha);
        return d;
    }

    // Checks the frame just drawn at timeline time t with the dot stripe of layer index at offset.
    void expectFrame(int t, int index, int offset, const std::string &what)
    {
        const int left = kStripeStep * (index + 1) + offset - 100;  // screen x of the stripe
        const int inside = left + kStripeWidth / 2;
        const int outside = left + kStripeWidth + 20;
        auto onScreen = [](int x) { return x >= 0 && x < kRenderWidth; };
        for (const int y : {100, 400}) {
            const bool upper = y < kRenderHeight / 2;
            const std::string at = what + ", y " + std::to_string(y);
            if (onScreen(inside))
                expectColour(pixelAt(inside, y), expected(t, true, upper),
                             at + ", inside the dot stripe at x " + std::to_string(inside));
            if (onScreen(outside))
                expectColour(pixelAt(outside, y), expected(t, false, upper), at + ", beside the dot stripe");
            expectColour(pixelAt(left - 2, y), expected(t, false, upper), at + ", left of the dot stripe");
        }
    }

    std::filesystem::path folder;
    std::unique_ptr<CDemo> demo;
};

}  // namespace

// Times where both tinted layers show (4712: 0.2 and 0.16) and where the green one is below zero and
// clamped (12000: -0.15 and 0.14). The dot layer jumps (two rand() draws: index mod 3, offset mod 500)
// only on frames more than 15 ms past the last choice, and otherwise sits at x = -100.
TEST_P(Overlays, LayersInOrderWithTheirColoursAlphasAndDotPlacement)
{
    constexpr unsigned kSeed = 2;  // its three choices differ and all lie on screen
    std::srand(kSeed);
    const int firstIndex = std::rand() % 3, firstOffset = std::rand() % 500;
    const int secondIndex = std::rand() % 3, secondOffset = std::rand() % 500;
    const int thirdIndex = std::rand() % 3, thirdOffset = std::rand() % 500;
    const int next = std::rand();
    std::srand(kSeed);

    demo->frame(4712);
    expectFrame(4712, firstIndex, firstOffset, "t 4712, a new choice");
    demo->frame(10);
    expectFrame(4722, firstIndex, 0, "t 4722, 10 ms on: same layer at -100");
    demo->frame(5);
    expectFrame(4727, firstIndex, 0, "t 4727, 15 ms on: still the same");
    demo->frame(1);
    expectFrame(4728, secondIndex, secondOffset, "t 4728, 16 ms on: a new choice");
    demo->seek(12000 - 4728);
    demo->frame(0);
    expectFrame(12000, thirdIndex, thirdOffset, "t 12000 after a seek");
    EXPECT_EQ(std::rand(), next) << "the layer draws two numbers per choice and none otherwise";
    EXPECT_EQ(GLContext::readPixel(512, kRenderOffsetY - 1), (std::array<int, 3>{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(, Overlays, ::testing::Values(RenderMode::Reference, RenderMode::Fast), modeName);
