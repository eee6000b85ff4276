#include "support/PassPictures.h"

#include <cmath>
#include <vector>

#include "engine/passes/CGentlePass.h"
#include "support/GLState.h"

namespace {

constexpr int kFrameMs = 16;                    // ms of show between the frames the tests draw
constexpr double kLevelTolerance = 1.5 / 255;  // an 8-bit step and a half, in encoded levels

double linearOf(double encoded)
{
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double luminanceAt(const std::vector<unsigned char> &rgb, int x, int y)
{
    const unsigned char *p = &rgb[(static_cast<size_t>(y) * kRenderWidth + x) * 3];
    return 0.2126 * linearOf(p[0] / 255.0) + 0.7152 * linearOf(p[1] / 255.0) + 0.0722 * linearOf(p[2] / 255.0);
}

// One finished frame kFrameMs after the last, then the gentle pass.
void finishFrame(CEngine *engine, int *ms)
{
    *ms += kFrameMs;
    engine->setTime(*ms);
    engine->updateFrameFactor();
    engine->gentleFrame();
}

class GentlePass : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        engine = GLContext::engineWithRenderTargets();
        if (!CGentlePass::supported())
            GTEST_SKIP() << "no OpenGL 3.0 with float textures here";
        engine->setTime(0);
        engine->updateFrameFactor();
    }
    void TearDown() override
    {
        if (engine)
            engine->setGentle(false);
    }
    CEngine *engine = nullptr;
    int ms = 0;
};

TEST_F(GentlePass, OffLeavesEveryPixelAsItWas)
{
    engine->setGentle(false);
    GLContext::fillRenderArea(0.9f, 0.2f, 0.4f);
    const std::vector<unsigned char> before = GLContext::readRenderArea();
    finishFrame(engine, &ms);
    EXPECT_EQ(GLContext::readRenderArea(), before);
}

// The shown luminance moves by at most 0.5 a second either way (at 16 ms a frame 0.008), in the middle and at
// the corners alike: a step to white climbs steadily, a step back to black comes down as steadily, and a
// flicker between black and white on every frame stays within a step of where it was.
TEST_F(GentlePass, LuminanceMovesNoFasterThanTheLimit)
{
    const std::pair<int, int> places[] = {{kRenderWidth / 2, kRenderHeight / 2}, {2, 3},
                                          {kRenderWidth - 3, kRenderHeight - 2}};
    const double step = CGentlePass::kMaxChangePerSecond * kFrameMs / 1000.0;
    engine->setGentle(true);
    auto show = [&](float grey) {
        GLContext::fillRenderArea(grey, grey, grey);
        finishFrame(engine, &ms);
        const std::vector<unsigned char> rgb = GLContext::readRenderArea();
        std::vector<double> shown;
        for (const auto &[x, y] : places)
            shown.push_back(luminanceAt(rgb, x, y));
        return shown;
    };
    // The 8-bit picture holds levels an encoded step apart: a luminance may be off by one of them.
    auto quantum = [](double y) { return linearOf(std::pow(y, 1 / 2.4) + kLevelTolerance) - y; };

    for (int frame = 0; frame < 2; ++frame)  // the first two frames start from their own levels
        for (double y : show(0.0f))
            EXPECT_NEAR(y, 0.0, 1e-3);
    constexpr int kClimb = 30;  // frames of white, then of black
    for (int frame = 1; frame <= kClimb; ++frame)
        for (double y : show(1.0f))
            EXPECT_NEAR(y, frame * step, quantum(frame * step)) << "white frame " << frame;
    for (int frame = 1; frame <= kClimb; ++frame)
        for (double y : show(0.0f))
            EXPECT_NEAR(y, (kClimb - frame) * step, quantum((kClimb - frame) * step)) << "black frame " << frame;
    for (int frame = 0; frame < 60; ++frame)
        for (double y : show(frame % 2 ? 0.0f : 1.0f))
            EXPECT_LE(y, step + quantum(step)) << "flicker frame " << frame;
}

// A checkerboard of 16 px squares sliding 4 px a frame: once the pass has followed it for a second, the
// moving picture spans no more than the limit's range of luminance (about a 0.5 mean).
TEST_F(GentlePass, MovingCheckerboardLosesItsContrast)
{
    constexpr int kSquare = 16;  // px
    constexpr int kSlide = 4;    // px a frame
    engine->setGentle(true);
    std::vector<unsigned char> texels(static_cast<size_t>(kRenderWidth) * kRenderHeight * 3);
    double low = 1, high = 0;
    for (int frame = 0; frame < 90; ++frame) {
        for (int y = 0; y < kRenderHeight; ++y)
            for (int x = 0; x < kRenderWidth; ++x) {
                const bool light = ((x + frame * kSlide) / kSquare + y / kSquare) % 2;
                std::fill_n(&texels[(static_cast<size_t>(y) * kRenderWidth + x) * 3], 3, light ? 255 : 0);
            }
        GLContext::fillRenderArea(0.0f, 0.0f, 0.0f);
        const GLuint board = GLContext::makeTexture(GL_RGB, kRenderWidth, kRenderHeight, texels.data(), GL_NEAREST);
        glColor4f(1, 1, 1, 1);
        glBlendFunc(GL_ONE, GL_ZERO);
        engine->drawTexturedRect(0, 0, kRenderWidth, kRenderHeight, board);
        glDeleteTextures(1, &board);
        finishFrame(engine, &ms);
        if (frame < 80)
            continue;
        const std::vector<unsigned char> rgb = GLContext::readRenderArea();
        for (int y = kRenderHeight / 4; y < kRenderHeight * 3 / 4; y += 3)
            for (int x = kRenderWidth / 4; x < kRenderWidth * 3 / 4; x += 3) {
                low = std::min(low, luminanceAt(rgb, x, y));
                high = std::max(high, luminanceAt(rgb, x, y));
            }
    }
    EXPECT_LT(high - low, 0.1);  // no light-dark pair of 0.1 is left
    EXPECT_GT(low, 0.3);
    EXPECT_LT(high, 0.7);
}

// Every GL state the pass touches comes back as it was, and it raises no GL error.
TEST_F(GentlePass, PutsBackTheStateItTouches)
{
    engine->setGentle(true);
    GLContext::fillRenderArea(0.3f, 0.6f, 0.1f);
    const unsigned char greys[3][4] = {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}};
    const GLuint textures[3] = {GLContext::makeTexture(GL_RGB, 1, 1, greys[0], GL_LINEAR),
                                GLContext::makeTexture(GL_RGB, 1, 1, greys[1], GL_LINEAR),
                                GLContext::makeTexture(GL_RGB, 1, 1, greys[2], GL_LINEAR)};
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, textures[unit]);
    }
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    const GLState::Matrix modelview = GLState::matrix(GL_MODELVIEW_MATRIX);
    const GLState::Matrix projection = GLState::matrix(GL_PROJECTION_MATRIX);
    const auto viewport = GLState::viewport();
    const GLint framebuffer = GLState::integer(GL_DRAW_FRAMEBUFFER_BINDING);
    while (glGetError() != GL_NO_ERROR) {
    }

    for (int frame = 0; frame < 2; ++frame)  // the first builds, the second follows
        finishFrame(engine, &ms);

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(GLState::integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(GLState::integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(textures[unit])) << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GLState::integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(GLState::integer(GL_BLEND_DST_RGB), GL_ONE);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(GLState::colour(), (std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 0.125f}));
    EXPECT_EQ(GLState::integer(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(GLState::matrix(GL_MODELVIEW_MATRIX), modelview);
    EXPECT_EQ(GLState::matrix(GL_PROJECTION_MATRIX), projection);
    EXPECT_EQ(GLState::viewport(), viewport);
    EXPECT_EQ(GLState::integer(GL_DRAW_FRAMEBUFFER_BINDING), framebuffer);
    EXPECT_EQ(GLState::integer(GL_CURRENT_PROGRAM), 0);
    glDeleteTextures(3, textures);
    glLoadIdentity();
}

}  // namespace
