#include <gtest/gtest.h>

#include <algorithm>

#include "engine/CEngine.h"
#include "support/GLContext.h"
#include "support/GLState.h"

namespace {

constexpr int kCentreX = kRenderWidth / 2;                    // px, window
constexpr int kCentreY = kRenderOffsetY + kRenderHeight / 2;  // px, window
constexpr int kTolerance = 3;  // 8-bit levels, quantisation of the frame buffer

class PostProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        engine = CEngine::instance();
        testing::internal::CaptureStdout();
        engine->createRenderTargets();
        testing::internal::GetCapturedStdout();
    }

    void TearDown() override { glClearColor(0, 0, 0, 0); }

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

TEST_F(PostProcess, GlowAddsTenTimesTheCubedBlurredFrame)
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

TEST_F(PostProcess, GlowFillsLetterboxAndBlackFrameWithClearColour)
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

TEST_F(PostProcess, AddFrameRepeatedBrightensBySaturatingSum)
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

TEST_F(PostProcess, RadialBlurKeepsCentreDotInPlace)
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

TEST_F(PostProcess, RadialBlurSpreadsEdgeDotOutward)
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

TEST_F(PostProcess, CreateRenderTargetsPrintsSizeAndReusesItsTextures)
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

TEST_F(PostProcess, EachPassLeavesItsState)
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GLContext::fillRenderArea(0.2f, 0.2f, 0.2f);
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
    }
}

}  // namespace
