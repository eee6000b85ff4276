#include "support/PathMatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/CFrameTarget.h"
#include "engine/CRenderArea.h"
#include "engine/passes/CPassSet.h"
#include "support/GLContext.h"
#include "support/TestPasses.h"

namespace {

// Every pass at a render size, on a render area, a pass set and a frame target of the test's own (the show's
// singleton engine is not touched): the fast versions draw the reference frame to the level and leave the same
// state: at the classic size, at a full-HD screen's native size (its glow square no power of two) and at twice
// the classic size.
const RenderSize kSizes[] = {{1024, 512}, {1920, 960}, {2048, 1024}};

// A texture of w x h in format whose texel (x, y) channel c is texel(x, y, c).
GLuint layerTexture(GLenum format, int channels, int w, int h, const std::function<int(int, int, int)> &texel)
{
    std::vector<unsigned char> data(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                data[(static_cast<size_t>(y) * w + x) * channels + c] = static_cast<unsigned char>(texel(x, y, c) & 0xff);
    return GLContext::makeTexture(format, w, h, data.data(), GL_LINEAR);
}

// Test pictures at the size, RGB bottom row first: every level in scattered order, bright dots a classic px
// apart in proportion, and one bright pixel (whose glow must be found from the hint alone).
enum class Picture { Noise, Dots, LonePixel };

std::vector<unsigned char> makePicture(Picture kind, const RenderSize &size)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(size.width) * size.height * 3, 0);
    const int scale = size.height / kMinRenderHeight;  // whole px per 256-row unit, so the dots keep their places
    uint32_t state = 977;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int v = 0;
                if (kind == Picture::Noise) {
                    state = state * 1664525u + 1013904223u;
                    v = static_cast<int>(state >> 24);
                } else if (kind == Picture::Dots) {
                    v = (x % (49 * scale) < 2 * scale && y % (31 * scale) < 2 * scale) ? 255 : 20;
                } else {
                    v = (x == size.width * 601 / 1024 && y == size.height * 300 / 512) ? 255 : 0;
                }
                rgb[(static_cast<size_t>(y) * size.width + x) * 3 + c] = static_cast<unsigned char>(v);
            }
    return rgb;
}

class PassSizes : public ::testing::TestWithParam<RenderSize>
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        if (!CShaderProgram::supported() || !CFrameTarget::supported())
            GTEST_SKIP() << "no GLSL or frame buffer objects: the fast passes are the reference ones";
        size = GetParam();
        ASSERT_TRUE(target.create(size)) << target.reason();
        own = new TestPasses(size);
        passes = &own->set();
        copy = own->copy;
        glow = own->glowTexture;
        passes->select(RenderMode::Fast);
        ASSERT_EQ(passes->selected(), RenderMode::Fast) << "the fast programs do not run here";
        glViewport(0, own->area().offsetY(), size.width, size.height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    void TearDown() override
    {
        delete own;
        glClearColor(0, 0, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The picture in the render area of a black frame, with the state a frame starts from.
    void show(const std::vector<unsigned char> &rgb)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        current = &rgb;
        drawPicture();
    }

    // The picture shown last, drawn again into the render area as a scene draws (nothing cleared).
    void drawPicture()
    {
        const std::vector<unsigned char> &rgb = *current;
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        glWindowPos2i(0, own->area().offsetY());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glDrawPixels(size.width, size.height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glEnable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
    }

    std::vector<unsigned char> readFrame() const
    {
        std::vector<unsigned char> rgb(static_cast<size_t>(target.frameWidth()) * target.frameHeight() * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(target.readBuffer());
        glReadPixels(0, 0, target.frameWidth(), target.frameHeight(), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    // The pass on each path over the picture and clear colour: the whole frames and the states left.
    void expectSameOnBothPaths(const char *name, const std::function<void()> &pass,
                               const std::vector<unsigned char> &rgb, float clearGrey)
    {
        std::vector<unsigned char> frames[2];
        PathMatch::State states[2];
        for (int fast = 0; fast < 2; ++fast) {
            passes->select(fast ? RenderMode::Fast : RenderMode::Reference);
            show(rgb);
            glClearColor(clearGrey, clearGrey * 0.5f, clearGrey * 2.0f, 0.0f);
            pass();
            glClearColor(0, 0, 0, 0);
            states[fast] = PathMatch::state();
            frames[fast] = readFrame();
        }
        size_t differing = 0;
        int worst = 0;
        for (size_t i = 0; i < frames[0].size(); ++i) {
            const int d = std::abs(frames[0][i] - frames[1][i]);
            differing += d != 0;
            worst = std::max(worst, d);
        }
        EXPECT_EQ(differing, 0u) << name << ": " << differing << " channels differ, worst " << worst << " levels";
        EXPECT_EQ(states[0], states[1]) << name << "\n" << PathMatch::describe(states[0]) << "\n"
                                        << PathMatch::describe(states[1]);
    }

    RenderSize size{};
    CFrameTarget target;
    TestPasses *own = nullptr;
    CPassSet *passes = nullptr;  // own's
    GLuint copy = 0, glow = 0;   // own's work textures
    const std::vector<unsigned char> *current = nullptr;
};

TEST_P(PassSizes, FastPassesDrawTheReferenceFrame)
{
    // The lone pixel and the box that holds it, as a scene would hint it.
    const ScreenRect lone{size.width * 601 / 1024, size.height * 300 / 512, 1, 1};
    // A layer of the render size lit only within a box, as the hint says.
    const ScreenRect sizedLit{size.width / 8, size.height / 4, size.width / 2, size.height / 3};
    const GLuint sized = layerTexture(GL_RGB, 3, size.width, size.height, [&](int x, int y, int c) {
        const bool inside = x >= sizedLit.x && x < sizedLit.x + sizedLit.width && y >= sizedLit.y &&
                            y < sizedLit.y + sizedLit.height;
        return inside ? x * 3 + y * 5 + c * 70 : 0;
    });
    const GLuint classic = layerTexture(GL_RGB, 3, kRenderWidth, kRenderHeight, [](int x, int y, int c) { return x ^ (y + c); });
    struct Case
    {
        const char *name;
        std::function<void()> run;
        float clearGrey;
        bool everyPicture;
    };
    const Case cases[] = {
        {"glow", [&] { passes->glow(copy, glow, nullptr); }, 0.0f, true},
        {"glow over a fog colour", [&] { passes->glow(copy, glow, nullptr); }, 0.3f, false},
        {"glow told where the lone pixel is", [&] { passes->glow(copy, glow, &lone); }, 0.0f, false},
        {"radial blur", [&] { passes->radialBlur(copy); }, 0.0f, true},
        {"frame repeat", [&] { passes->addFrameRepeated(copy, 3, 0.4f); }, 0.0f, true},
        {"frame start, scene pass and frame end", [&] {
             passes->beginFrame();
             passes->beginScene();
             drawPicture();
             passes->endScene();
             passes->finishFrame();
         }, 0.0f, true},
        {"layer of the render size, lit box", [&] {
             glBlendFunc(GL_ONE, GL_ONE);
             passes->addLayer(sized, LayerHint{false, &sizedLit});
         }, 0.0f, false},
        {"layer of the classic size, magnified", [&] {
             glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
             glColor4f(1, 1, 1, 0.6f);
             passes->addLayer(classic, LayerHint{false, nullptr});
         }, 0.0f, false},
        {"fade kept to the frame's end", [&] {
             const GLfloat colour[3] = {0.2f, 0.9f, 0.5f};
             passes->fade(colour, 0.37f);
             passes->finishFrame();
         }, 0.0f, false},
    };
    for (const Picture picture : {Picture::Noise, Picture::Dots, Picture::LonePixel}) {
        const std::vector<unsigned char> rgb = makePicture(picture, size);
        for (const Case &c : cases) {
            if (!c.everyPicture && picture != Picture::LonePixel && std::string(c.name).find("lone") != std::string::npos)
                continue;
            if (!c.everyPicture && picture == Picture::Dots)
                continue;
            SCOPED_TRACE(testing::Message() << c.name << " on picture " << static_cast<int>(picture));
            expectSameOnBothPaths(c.name, c.run, rgb, c.clearGrey);
        }
    }
    const GLuint textures[] = {sized, classic};
    glDeleteTextures(2, textures);
}

// The overlays in one program where the layers have the render size (their shift scaled from overlay units to
// px), the reference's steps where they keep the classic size: the same frame either way.
TEST_P(PassSizes, OverlaysDrawTheReferenceFrame)
{
    for (const RenderSize layerSize : {size, kClassicRenderSize}) {
        SCOPED_TRACE(testing::Message() << "layers of " << layerSize.width << "x" << layerSize.height);
        const int w = layerSize.width, h = layerSize.height;
        const GLuint dots = layerTexture(GL_RGBA, 4, w, h, [](int x, int y, int c) { return c == 3 ? x + y : y * 7 + c; });
        const GLuint frameLayer = layerTexture(GL_RGBA, 4, w, h, [](int x, int y, int c) { return c == 3 ? x : y; });
        const GLuint green = layerTexture(GL_LUMINANCE_ALPHA, 2, w, h, [](int x, int y, int c) { return c == 1 ? y : x; });
        const GLuint blue = layerTexture(GL_LUMINANCE_ALPHA, 2, w, h, [](int x, int y, int c) { return c == 1 ? x * 3 : y * 5; });
        const GLuint dirt = layerTexture(GL_RGBA, 4, w, h, [](int x, int y, int c) { return c == 3 ? y : x + 40 * c; });
        const OverlayLayer layers[CCompositePass::kLayers] = {
            {dots, {1, 1, 0, 0.6f}, -100}, {frameLayer, {1, 1, 0, 0.6f}, 0}, {green, {0.5f, 1, 0.5f, 0.15f}, 0},
            {blue, {0.5f, 0.5f, 1, 0.2f}, 0}, {dirt, {1, 1, 1, 1}, 0}};
        passes->prepareOverlaysAgain(layers, &dots, 1);
        const std::vector<unsigned char> rgb = makePicture(Picture::Noise, size);
        expectSameOnBothPaths("frame start, scene pass, fade and overlays", [&] {
            passes->beginFrame();
            passes->beginScene();
            drawPicture();
            passes->endScene();
            const GLfloat colour[3] = {0.2f, 0.9f, 0.5f};
            passes->fade(colour, 0.37f);
            passes->overlays(layers);
        }, rgb, 0.0f);
        const GLuint textures[] = {dots, frameLayer, green, blue, dirt};
        glDeleteTextures(5, textures);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PassSizes, ::testing::ValuesIn(kSizes), [](const testing::TestParamInfo<RenderSize> &info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

}  // namespace
