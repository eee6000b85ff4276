// What every frame is made of, read back from the window on both render paths: the scene passes mixed
// through the trail texture, the fade quad of a node, and the overlay layers the timeline lays on top.
// Each test runs whole frames of a timeline whose layers come from a data folder of known images.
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

// Source-over blend of colour at alpha onto dst; alphas outside 0..1 clamped as GL does.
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

// Writes a 1024x512 PNG whose pixel at column x, row y (row 0 on top) is texel(x, y), RGBA or, with
// grey set, grey and alpha (red and alpha of texel), as the show's fixed layers are.
template <typename Texel>
void writeLayer(const std::string &path, Texel texel, bool grey = false)
{
    const int channels = grey ? 2 : 4;
    std::vector<unsigned char> row(static_cast<size_t>(kRenderWidth) * channels);
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, kRenderWidth, kRenderHeight, 8, grey ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kRenderHeight; ++y) {
        for (int x = 0; x < kRenderWidth; ++x) {
            const std::array<int, 4> t = texel(x, y);
            for (int c = 0; c < channels; ++c)
                row[static_cast<size_t>(x) * channels + c] = static_cast<unsigned char>(t[grey && c == 1 ? 3 : c]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}


// Texel of a layer image at column x, row y (row 0 on top): RGBA, or grey in red and alpha in alpha.
using Texel = std::array<int, 4> (*)(int x, int y);

// Every test here runs once per render path and puts the previous path back afterwards. The timeline
// loads its seven layers from data/gfx under a folder of the test's own, written from the given texels
// (the four fixed layers grey, as the show's are).
class FramePicture : public ::testing::TestWithParam<RenderMode>
{
public:
    struct Layers
    {
        const char *folder;
        Texel dots[3], frame, green, blue, dirt;
    };

protected:
    void SetUp() override
    {
        REQUIRE_GL();
        previous = CEngine::instance()->getRenderPath();
        CEngine::instance()->setRenderPath(GetParam());
        glDisable(GL_FOG);
        glDisable(GL_LIGHTING);
    }
    void TearDown() override
    {
        demo.reset();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
        CEngine::instance()->setRenderPath(previous);
    }

    // Builds the timeline over the given layers; skips when the show's own layers are cached already.
    void buildTimeline(const Layers &layers)
    {
        // One folder per process: tests running side by side must not read each other's half-written files.
        folder = std::filesystem::path(ZORV_BINARY_DIR) / (layers.folder + std::string("-") + std::to_string(getpid()));
        const std::filesystem::path gfx = folder / "data" / "gfx";
        std::filesystem::create_directories(gfx);
        for (int k = 0; k < 3; ++k)
            writeLayer((gfx / ("overlay_dots_" + std::to_string(k + 1) + ".png")).string(), layers.dots[k]);
        writeLayer((gfx / "overlay2.png").string(), layers.frame, true);
        writeLayer((gfx / "dirt_1.png").string(), layers.green, true);
        writeLayer((gfx / "dirt_2.png").string(), layers.blue, true);
        writeLayer((gfx / "dirt.png").string(), layers.dirt, true);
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
        const std::array<int, 4> bottomLeft = layers.dirt(0, kRenderHeight - 1);
        if (texels[0] != bottomLeft[0] || texels[3] != bottomLeft[3])
            GTEST_SKIP() << "other layers were loaded earlier in this process; run this test alone";
    }

    // Scene a on track "lower" from lowerStartMs for lowerMs, scene b on track "upper" from 0 to 10000 ms.
    void addTwoTracks(CScene &a, CScene &b, int lowerStartMs, int lowerMs)
    {
        demo->addScene("a", &a);
        demo->addScene("b", &b);
        demo->addTrack("lower");
        demo->addTrack("upper");
        demo->addEffectNode("a", "lower", lowerStartMs, lowerMs);
        demo->addEffectNode("b", "upper", 0, 10000);
    }

    // One whole frame at timeline time ms.
    void frameAt(int ms)
    {
        demo->seek(ms - demo->getTime());
        demo->frame(0);
    }

    std::unique_ptr<CDemo> demo;
    std::filesystem::path folder;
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

std::array<int, 4> clear(int, int)
{
    return {0, 0, 0, 0};
}

// Layers that let the picture through unchanged.
const FramePicture::Layers kClearLayers = {"frame-layers-clear", {clear, clear, clear}, clear, clear, clear, clear};

// Points spread over the render area, corners included.
const std::array<std::array<int, 2>, 5> kSpots = {{{0, 0}, {1023, 0}, {512, 256}, {0, 511}, {1023, 511}}};

std::string spotName(const std::array<int, 2> &spot)
{
    return "at " + std::to_string(spot[0]) + "," + std::to_string(spot[1]);
}

}  // namespace

using TrailMixing = FramePicture;
using FadeQuad = FramePicture;

TEST_P(TrailMixing, OneTrackShowsItsSceneAtNineTenths)
{
    buildTimeline(kClearLayers);
    if (IsSkipped())
        return;
    const Colour c = {0.8, 0.6, 0.4};
    FlatScene scene(c);
    demo->addScene("flat", &scene);
    demo->addTrack("main");
    demo->addEffectNode("flat", "main", 0, 10000);
    frameAt(5000);
    for (const auto &spot : kSpots)
        expectColour(pixelAt(spot[0], spot[1]), scaled(c, 0.9), spotName(spot));
}

TEST_P(TrailMixing, SecondTrackAddsNineTenthsOverEightyOnePercent)
{
    buildTimeline(kClearLayers);
    if (IsSkipped())
        return;
    const Colour first = {0.6, 0.2, 0.0}, second = {0.1, 0.3, 0.5};
    FlatScene a(first), b(second);
    addTwoTracks(a, b, 0, 10000);
    frameAt(5000);
    const Colour expected = sum(scaled(first, 0.81), scaled(second, 0.9));
    for (const auto &spot : kSpots)
        expectColour(pixelAt(spot[0], spot[1]), expected, spotName(spot));
}

// The first track is in the middle of its fade-in, the second is not fading: the first track's black
// quad does not reach the frame, which shows 0.81 of the first scene undimmed.
TEST_P(TrailMixing, FirstTracksFadeQuadIsNotCarriedToTheSecond)
{
    buildTimeline(kClearLayers);
    if (IsSkipped())
        return;
    const Colour first = {0.6, 0.2, 0.0}, second = {0.1, 0.3, 0.5};
    FlatScene a(first), b(second);
    addTwoTracks(a, b, 5000, 5000);
    frameAt(5150);
    expectColour(pixelAt(512, 256), sum(scaled(first, 0.81), scaled(second, 0.9)), "both tracks");
}

// A node of 1000 ms from 2000: black quad alpha 1 - local/300 in the first 300 ms, none in the middle,
// (local - 700) / 300 in the last 300 ms, over the whole render area and nothing beyond it.
TEST_P(FadeQuad, IsBlackOverTheWholeAreaWithTheAlphaOfTheFade)
{
    buildTimeline(kClearLayers);
    if (IsSkipped())
        return;
    const Colour c = {0.8, 0.6, 0.4};
    FlatScene scene(c);
    demo->addScene("flat", &scene);
    demo->addTrack("main");
    demo->addEffectNode("flat", "main", 2000, 1000);
    struct Case
    {
        int local;
        double alpha;  // 0: no quad
    };
    for (const Case &k : {Case{0, 1.0}, Case{150, 0.5}, Case{225, 0.25}, Case{299, 1.0 / 300}, Case{300, 0.0},
                          Case{700, 0.0}, Case{775, 0.25}, Case{850, 0.5}, Case{999, 299.0 / 300}}) {
        frameAt(2000 + k.local);
        const Colour expected = over(scaled(c, 0.9), {0, 0, 0}, k.alpha);
        for (const auto &spot : kSpots)
            expectColour(pixelAt(spot[0], spot[1]), expected, "local " + std::to_string(k.local) + " " + spotName(spot));
        EXPECT_EQ(GLContext::readPixel(512, kRenderOffsetY - 1), (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(GLContext::readPixel(512, kRenderOffsetY + kRenderHeight), (std::array<int, 3>{0, 0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(, TrailMixing, ::testing::Values(RenderMode::Reference, RenderMode::Fast), modeName);
INSTANTIATE_TEST_SUITE_P(, FadeQuad, ::testing::Values(RenderMode::Reference, RenderMode::Fast), modeName);

namespace {

// Layers whose texels are known, in a data folder of their own:
// dots k (1 to 3): opaque white in the 40 columns from 300 k, clear elsewhere;
// and grey as the show's fixed layers are: frame overlay opaque grey 128 everywhere; the two tinted
// dirt layers opaque white; dirt grey 102 at alpha 128 in the upper half, clear in the lower half.
constexpr int kStripeWidth = 40;  // px
constexpr int kStripeStep = 300;  // px
const Colour kFrameTexel = {128 / 255.0, 128 / 255.0, 128 / 255.0};
const Colour kDirtTexel = {102 / 255.0, 102 / 255.0, 102 / 255.0};
constexpr double kDirtAlpha = 128 / 255.0;

using Overlays = FramePicture;

std::array<int, 4> dotsLayer(int k, int x)
{
    const bool in = x >= kStripeStep * k && x < kStripeStep * k + kStripeWidth;
    return {255, 255, 255, in ? 255 : 0};
}

const FramePicture::Layers kPatternLayers = {
    "frame-layers-pattern",
    {[](int x, int) { return dotsLayer(1, x); }, [](int x, int) { return dotsLayer(2, x); },
     [](int x, int) { return dotsLayer(3, x); }},
    [](int, int) { return std::array<int, 4>{128, 128, 128, 255}; },
    [](int, int) { return std::array<int, 4>{255, 255, 255, 255}; },
    [](int, int) { return std::array<int, 4>{255, 255, 255, 255}; },
    [](int, int y) { return std::array<int, 4>{102, 102, 102, y < kRenderHeight / 2 ? 128 : 0}; },
};

// The expected colour at a spot without tracks: layers in order over black.
Colour expected(int t, bool inDots, bool upperHalf)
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

}  // namespace

// Times where both tinted layers show (4712: 0.2 and 0.16) and where the green one is below zero and
// clamped (12000: -0.15 and 0.14). The dot layer jumps (two rand() draws: index mod 3, offset mod 500)
// only on frames more than 15 ms past the last choice, and otherwise sits at x = -100.
TEST_P(Overlays, LayersInOrderWithTheirColoursAlphasAndDotPlacement)
{
    buildTimeline(kPatternLayers);
    if (IsSkipped())
        return;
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
