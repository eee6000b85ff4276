#define GL_GLEXT_PROTOTYPES 1  // glWindowPos, sampler and program queries
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/CEngine.h"
#include "engine/CFastPasses.h"
#include "engine/CFrameTarget.h"
#include "engine/CRenderPath.h"
#include "support/GLContext.h"
#include "support/GLState.h"

namespace {

constexpr int kCentreX = kRenderWidth / 2;                    // px, window
constexpr int kCentreY = kRenderOffsetY + kRenderHeight / 2;  // px, window
constexpr int kTolerance = 3;  // 8-bit levels, quantisation of the frame buffer

// Every test runs on both render paths; the fast one must really run its programs here.
class PostProcess : public ::testing::TestWithParam<RenderMode>
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        engine = GLContext::engineWithRenderTargets();
        CRenderPath::setMode(GetParam());
        if (GetParam() == RenderMode::Fast) {
            CFastPasses probe(*engine);
            probe.build();
            ASSERT_TRUE(probe.ready()) << "the context runs no GLSL, so the fast path would be the reference";
        }
    }

    void TearDown() override
    {
        glClearColor(0, 0, 0, 0);
        CRenderPath::setMode(RenderMode::Fast);
    }

    // A white square of side px centred on overlay point (x, y), over a black render area.
    void drawDot(int x, int y, int side)
    {
        GLContext::fillRenderArea(0, 0, 0);
        glColor4f(1, 1, 1, 1);
        engine->beginOverlay(0, 0);
        engine->drawScreenQuad(0, 0, side, side, x - side / 2, y - side / 2);
        engine->endOverlay();
    }

    CEngine *engine = nullptr;
};

int level(float v) { return static_cast<int>(v * 255.0f + 0.5f); }

// Rounds one 8-bit frame-buffer write.
int store(float levels) { return static_cast<int>(levels + 0.5f); }

// Glow of a uniform grey of level q with a black clear colour: q + 10 x q^3 x (6/11)^2, each blend
// rounded to the 8-bit frame buffer (which lifts 0.5 from the exact 0.87 to 0.97), saturating.
int glowLevel(int q)
{
    int cubed = store(store(q * q / 255.0f) * q / 255.0f);
    auto blur = [](int v) { return std::min(255, 6 * store(v / 11.0f)); };
    return std::min(255, q + 10 * blur(blur(cubed)));
}

TEST_P(PostProcess, GlowAddsTenTimesTheCubedBlurredFrame)
{
    for (float grey : {0.0f, 0.4f, 0.5f, 1.0f}) {
        SCOPED_TRACE(grey);
        const int expected = glowLevel(level(grey));
        GLContext::fillRenderArea(grey, grey, grey);
        engine->glow();
        for (int x : {10, kCentreX, kRenderWidth - 10}) {
            auto p = GLContext::readPixel(x, kCentreY);
            EXPECT_NEAR(p[0], expected, kTolerance) << "x " << x;
            EXPECT_NEAR(p[2], expected, kTolerance) << "x " << x;
        }
    }
}

TEST_P(PostProcess, GlowFillsLetterboxAndBlackFrameWithClearColour)
{
    GLContext::fillRenderArea(0, 0, 0);
    glClearColor(0.2f, 0.4f, 0.6f, 0.0f);
    engine->glow();
    const std::array<int, 3> clear = {level(0.2f), level(0.4f), level(0.6f)};
    // Upper band, lower band (where the scratch square was), inside the render area.
    for (int y : {kWindowHeight - 5, 5, 100, kCentreY}) {
        for (int x : {5, 256, 700}) {
            auto p = GLContext::readPixel(x, y);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(p[i], clear[i], 1) << "at " << x << "," << y;
        }
    }
}

TEST_P(PostProcess, AddFrameRepeatedBrightensBySaturatingSum)
{
    struct Case { int count; float alpha; float grey; int expected; };
    const Case cases[] = {
        {2, 0.5f, 0.3f, level(0.6f)},
        {2, 0.5f, 0.7f, 255},
        {0, 0.5f, 0.3f, level(0.3f)},
        {-3, 0.5f, 0.3f, level(0.3f)},
        {3, 0.0f, 0.3f, level(0.3f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.alpha << " on " << c.grey);
        GLContext::fillRenderArea(c.grey, c.grey, c.grey);
        engine->addFrameRepeated(c.count, c.alpha);
        auto p = GLContext::readPixel(kCentreX, kCentreY);
        EXPECT_NEAR(p[1], c.expected, kTolerance);
        // The letterbox is not touched.
        EXPECT_EQ(GLContext::readPixel(kCentreX, 5)[1], 0);
    }
}

TEST_P(PostProcess, RadialBlurKeepsCentreDotInPlace)
{
    drawDot(kRenderWidth / 2, kRenderHeight / 2, 8);
    engine->radialBlur();
    EXPECT_EQ(GLContext::readPixel(kCentreX, kCentreY)[0], 255);
    // 8 px zoomed by at most 1.34 stays within 6 px of the centre.
    for (int dx : {-12, 12})
        EXPECT_EQ(GLContext::readPixel(kCentreX + dx, kCentreY)[0], 0) << dx;
    for (int dy : {-12, 12})
        EXPECT_EQ(GLContext::readPixel(kCentreX, kCentreY + dy)[0], 0) << dy;
}

TEST_P(PostProcess, RadialBlurSpreadsEdgeDotOutward)
{
    constexpr int kDotOffset = 388;  // px right of the centre
    drawDot(kRenderWidth / 2 + kDotOffset, kRenderHeight / 2, 4);
    engine->radialBlur();
    const int dotX = kCentreX + kDotOffset;
    EXPECT_EQ(GLContext::readPixel(dotX, kCentreY)[0], 255);
    // Layer i lands at 388 / (1 - 0.018 i): echoes between the dot and the right edge.
    int litOutside = 0;
    for (int x = dotX + 6; x < kRenderWidth; ++x)
        litOutside += GLContext::readPixel(x, kCentreY)[0] > 10;
    EXPECT_GT(litOutside, 40);
    // Echoes further out are fainter: layer 1 versus layer 12.
    const int near = kCentreX + static_cast<int>(kDotOffset / (1 - 0.018f * 1));
    const int far = kCentreX + static_cast<int>(kDotOffset / (1 - 0.018f * 12));
    EXPECT_GT(GLContext::readPixel(near, kCentreY)[0], GLContext::readPixel(far, kCentreY)[0]);
    EXPECT_GT(GLContext::readPixel(far, kCentreY)[0], 0);
    // Nothing moves inward, nor off the dot's row.
    for (int x = kCentreX; x < dotX - 4; x += 3)
        ASSERT_EQ(GLContext::readPixel(x, kCentreY)[0], 0) << x;
    EXPECT_EQ(GLContext::readPixel(dotX + 40, kCentreY + 10)[0], 0);
}

TEST_P(PostProcess, CreateRenderTargetsPrintsSizeAndReusesItsTextures)
{
    GLint first = 0, again = 0;
    testing::internal::CaptureStdout();
    engine->createRenderTargets();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &first);
    engine->createRenderTargets();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &again);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1024 512 \n1024 512 \n");
    EXPECT_NE(first, 0);
    EXPECT_EQ(first, again);  // the glow texture, left bound
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, kGlowSize);
    EXPECT_EQ(h, kGlowSize);
}

TEST_P(PostProcess, EachPassLeavesItsState)
{
    GLint glowName = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &glowName);

    struct Case
    {
        const char *name;
        void (*run)(CEngine *);
        GLenum blendSrc;
        float alpha;
    };
    const Case cases[] = {
        {"radialBlur", [](CEngine *e) { e->radialBlur(); }, GL_SRC_ALPHA, 0.3f - 14 * 0.013333334f},
        {"glow", [](CEngine *e) { e->glow(); }, GL_ONE, 1.0f / 11},
        {"addFrameRepeated(3, 0.4)", [](CEngine *e) { e->addFrameRepeated(3, 0.4f); }, GL_SRC_ALPHA, 0.4f},
        {"addFrameRepeated(0, 0.4)", [](CEngine *e) { e->addFrameRepeated(0, 0.4f); }, GL_SRC_ALPHA, 1.0f},
    };
    GLint copyName = -1;
    GLuint otherUnitTexture = 0;  // what the scenes may have left on the second unit stays there
    glGenTextures(1, &otherUnitTexture);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GLContext::fillRenderArea(0.2f, 0.2f, 0.2f);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, otherUnitTexture);
        glActiveTexture(GL_TEXTURE0);
        // The opposite of what the pass must leave, where the pass owns the state.
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(1, 2, 3);
        const GLState::Matrix projection = GLState::matrix(GL_PROJECTION_MATRIX);
        c.run(CEngine::instance());

        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(GLState::integer(GL_BLEND_SRC), static_cast<GLint>(c.blendSrc));
        EXPECT_EQ(GLState::integer(GL_BLEND_DST), GL_ONE);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
        EXPECT_NEAR(GLState::colour()[3], c.alpha, 1e-5f);
        EXPECT_EQ(GLState::colour()[0], 1.0f);
        // All passes leave the same work texture bound, which is not the glow texture.
        if (copyName < 0)
            copyName = GLState::integer(GL_TEXTURE_BINDING_2D);
        EXPECT_EQ(GLState::integer(GL_TEXTURE_BINDING_2D), copyName);
        EXPECT_NE(copyName, glowName);
        EXPECT_EQ(GLState::integer(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_TRUE(GLState::isIdentity(GLState::matrix(GL_MODELVIEW_MATRIX)));
        EXPECT_EQ(GLState::matrix(GL_PROJECTION_MATRIX), projection);
        const std::array<GLint, 4> renderArea = {0, kRenderOffsetY, kRenderWidth, kRenderHeight};
        EXPECT_EQ(GLState::viewport(), renderArea);
        // The fixed-function pipeline again, on the first texture unit, with no sampler overriding a texture.
        EXPECT_EQ(GLState::integer(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(GLState::integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
        EXPECT_EQ(GLState::integer(GL_SAMPLER_BINDING), 0);
        glActiveTexture(GL_TEXTURE1);
        EXPECT_EQ(GLState::integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(otherUnitTexture));
        EXPECT_EQ(GLState::integer(GL_SAMPLER_BINDING), 0);
        glActiveTexture(GL_TEXTURE0);
    }
    glDeleteTextures(1, &otherUnitTexture);
}

// Pictures that stress different parts of the passes, as 1024x512 RGB rows bottom first.
enum class Picture { Gradient, Noise, BrightDots, Letterboxed, Waves, Black, Dark, LonePixel };

std::vector<unsigned char> makePicture(Picture kind)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kRenderWidth) * kRenderHeight * 3);
    unsigned seed = 12345;  // a fixed LCG, so every run sees the same noise
    for (int y = 0; y < kRenderHeight; ++y) {
        for (int x = 0; x < kRenderWidth; ++x) {
            for (int c = 0; c < 3; ++c) {
                int v = 0;
                switch (kind) {
                case Picture::Gradient: v = (x * 255 / (kRenderWidth - 1) + c * 40) % 256; break;
                case Picture::Noise: seed = seed * 1103515245u + 12345u; v = (seed >> 16) & 0xff; break;
                case Picture::BrightDots: v = (x % 97 < 3 && y % 61 < 3) ? 255 : 20; break;
                case Picture::Letterboxed: v = (y < 64 || y >= 448) ? 0 : (x + 2 * y + 77 * c) % 256; break;
                case Picture::Waves: v = static_cast<int>(127.5 + 127.5 * std::sin(x * 0.05 + c) * std::cos(y * 0.07)); break;
                case Picture::Black: v = 0; break;
                // Levels up to 31 cube to 0 in 8 bits: a lit frame without glow.
                case Picture::Dark: seed = seed * 1103515245u + 12345u; v = (seed >> 16) % 32; break;
                // One bright pixel in a black frame: the glow must still see it.
                case Picture::LonePixel: v = (x == 601 && y == 300) ? 255 : 0; break;
                }
                rgb[(static_cast<size_t>(y) * kRenderWidth + x) * 3 + c] = static_cast<unsigned char>(v);
            }
        }
    }
    return rgb;
}

// Puts the picture into the render area over a black window, with the state a frame starts from.
void showPicture(const std::vector<unsigned char> &rgb)
{
    GLContext::fillRenderArea(0, 0, 0);
    glDisable(GL_DEPTH_TEST);
    glWindowPos2i(0, kRenderOffsetY);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(kRenderWidth, kRenderHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glEnable(GL_DEPTH_TEST);
}

std::vector<unsigned char> readWindow()
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kWindowWidth) * kWindowHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The fast passes draw the reference picture: on every picture, all of the window within 2 levels in
// 99.9 % of the channels and none beyond 8 (these passes in fact agree to the level).
TEST(PostProcessPaths, EachFastPassDrawsTheReferencePicture)
{
    REQUIRE_GL();
    CEngine *engine = GLContext::engineWithRenderTargets();
    struct Pass
    {
        const char *name;
        std::function<void()> run;
        float clearGrey;  // clear colour the pass sees (glow shows it)
    };
    const Pass passes[] = {
        {"glow", [engine] { engine->glow(); }, 0.0f},
        {"glow over a fog colour", [engine] { engine->glow(); }, 0.3f},
        {"radialBlur", [engine] { engine->radialBlur(); }, 0.0f},
        {"addFrameRepeated(2, 0.37)", [engine] { engine->addFrameRepeated(2, 0.37f); }, 0.0f},
        {"addFrameRepeated(3, 0.3)", [engine] { engine->addFrameRepeated(3, 0.3f); }, 0.0f},
        {"addFrameRepeated(0, 0.5)", [engine] { engine->addFrameRepeated(0, 0.5f); }, 0.0f},
    };
    const Picture pictures[] = {Picture::Gradient, Picture::Noise, Picture::BrightDots, Picture::Letterboxed,
                                Picture::Waves, Picture::Black, Picture::Dark, Picture::LonePixel};
    for (const Pass &pass : passes) {
        for (Picture picture : pictures) {
            SCOPED_TRACE(testing::Message() << pass.name << " on picture " << static_cast<int>(picture));
            const std::vector<unsigned char> rgb = makePicture(picture);
            std::vector<unsigned char> drawn[2];
            for (RenderMode mode : {RenderMode::Reference, RenderMode::Fast}) {
                CRenderPath::setMode(mode);
                showPicture(rgb);
                glClearColor(pass.clearGrey, pass.clearGrey * 0.5f, pass.clearGrey * 2.0f, 0.0f);
                pass.run();
                glClearColor(0, 0, 0, 0);
                drawn[mode == RenderMode::Fast] = readWindow();
            }
            CRenderPath::setMode(RenderMode::Fast);
            size_t beyond2 = 0;
            int worst = 0;
            for (size_t i = 0; i < drawn[0].size(); ++i) {
                const int d = std::abs(drawn[0][i] - drawn[1][i]);
                beyond2 += d > 2;
                worst = std::max(worst, d);
            }
            EXPECT_LE(beyond2, drawn[0].size() / 1000) << "worst " << worst;
            EXPECT_LE(worst, 8);
        }
    }
}

// Told where the frame's light is, the fast glow draws only where the glow can reach, and draws the same
// window to the level as without the hint: light in the middle, at each edge (the glow reaches farthest
// there, and the last column reads the scratch square's first), in the corners, one pixel; over a black
// and a coloured clear colour. The scissor state in force comes back.
TEST(PostProcessPaths, GlowToldWhereTheLightIsDrawsTheWholeGlow)
{
    REQUIRE_GL();
    CEngine *engine = GLContext::engineWithRenderTargets();
    CRenderPath::setMode(RenderMode::Fast);
    struct Case { const char *what; ScreenRect lit; float clearGrey; };
    const Case cases[] = {
        {"middle", {400, 200, 200, 100}, 0.0f},
        {"left edge", {0, 150, 60, 200}, 0.0f},
        {"right edge", {980, 100, 44, 300}, 0.0f},
        {"bottom edge", {300, 0, 300, 40}, 0.0f},
        {"top edge", {500, 470, 200, 42}, 0.0f},
        {"lower-left corner", {0, 0, 50, 50}, 0.0f},
        {"upper-right corner", {990, 480, 34, 32}, 0.0f},
        {"one pixel", {1023, 0, 1, 1}, 0.0f},
        {"middle over a fog colour", {400, 200, 200, 100}, 0.3f},
        {"nothing lit", {0, 0, 0, 0}, 0.2f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> rgb(static_cast<size_t>(kRenderWidth) * kRenderHeight * 3, 0);
        unsigned seed = 99;
        for (int y = c.lit.y; y < c.lit.y + c.lit.height; ++y)
            for (int x = c.lit.x; x < c.lit.x + c.lit.width; ++x)
                for (int k = 0; k < 3; ++k) {
                    seed = seed * 1103515245u + 12345u;
                    rgb[(static_cast<size_t>(y) * kRenderWidth + x) * 3 + k] = static_cast<unsigned char>(128 + (seed >> 25));
                }
        std::vector<unsigned char> drawn[2];
        for (int hinted = 0; hinted < 2; ++hinted) {
            showPicture(rgb);
            glClearColor(c.clearGrey, c.clearGrey * 0.5f, c.clearGrey * 2.0f, 0.0f);
            glScissor(1, 2, 3, 4);
            engine->glow(hinted ? &c.lit : nullptr);
            glClearColor(0, 0, 0, 0);
            EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
            GLint box[4];
            glGetIntegerv(GL_SCISSOR_BOX, box);
            EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{1, 2, 3, 4}));
            drawn[hinted] = readWindow();
        }
        size_t differing = 0;
        for (size_t i = 0; i < drawn[0].size(); ++i)
            differing += drawn[0][i] != drawn[1][i];
        EXPECT_EQ(differing, 0u);
    }
    glScissor(0, 0, kWindowWidth, kWindowHeight);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, PostProcess, ::testing::Values(RenderMode::Reference, RenderMode::Fast),
                         [](const testing::TestParamInfo<RenderMode> &info) {
                             return std::string(CRenderPath::name(info.param));
                         });

}  // namespace
