/*
 * Checks the OpenGL state and pixels that the engine's basic calls leave behind: overlay, textured
 * rectangle, screen quad, fog and projection. Tests first set state that differs from the expected
 * result, then make the call and read the state back, so that a call without effect is noticed. GL
 * state outlives a single test, so what one changes can reach the next. The teardown resets fog,
 * clear colour, current colour and blend function; texture generation and the field of view are
 * put back by the tests that change them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/CEngine.h"
#include "support/GLContext.h"
#include "support/GLState.h"

namespace {

class EngineCore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        engine = CEngine::instance();
    }
    void TearDown() override
    {
        glDisable(GL_FOG);
        glClearColor(0, 0, 0, 0);
        glColor4f(1, 1, 1, 1);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    CEngine *engine = nullptr;
};

TEST_F(EngineCore, OverlayMapsTheRenderSizeAndRestoresLightingAndDepthOnLeaving)
{
    struct Case { int w, h; };
    std::vector<GLState::Matrix> overlays;
    for (const Case c : {Case{0, 0}, Case{kRenderWidth, kRenderHeight}}) {
        SCOPED_TRACE(c.w);
        // Both are off before the overlay and expected on after it: endOverlay switches them on
        // whatever the caller had. The modelview translation is lost as well, while the projection
        // comes back.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(3, 4, 5);
        const GLState::Matrix before = GLState::matrix(GL_PROJECTION_MATRIX);
        engine->beginOverlay(c.w, c.h);
        overlays.push_back(GLState::matrix(GL_PROJECTION_MATRIX));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(GLState::integer(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_TRUE(GLState::isIdentity(GLState::matrix(GL_MODELVIEW_MATRIX)));
        engine->endOverlay();
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(GLState::matrix(GL_PROJECTION_MATRIX), before);
        EXPECT_TRUE(GLState::isIdentity(GLState::matrix(GL_MODELVIEW_MATRIX)));
    }
    // A size of 0 by 0 means the render size.
    EXPECT_EQ(overlays[0], overlays[1]);
    // x 0..1024 to clip -1..1, y 0 (top) .. 512 to clip 1..-1.
    EXPECT_FLOAT_EQ(overlays[0][0], 2.0f / kRenderWidth);
    // Matrices are column-major, so element 5 scales y and element 13 shifts it: y = 512 gives -2
    // + 1 = -1.
    EXPECT_FLOAT_EQ(overlays[0][5], -2.0f / kRenderHeight);
    EXPECT_FLOAT_EQ(overlays[0][13], 1.0f);
}

TEST_F(EngineCore, TexturedRectKeepsCallersColourAndBlendAndLeavesItsState)
{
    GLuint texture = 0;
    // The texture gets a name but no image, since the test reads state and no pixels.
    glGenTextures(1, &texture);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0.5f, 0.25f, 1.0f, 0.75f);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 1, 1);

    // Colour and blend factors belong to the caller and must survive. The enables and the
    // modelview end at fixed values instead, whatever they were before.
    engine->drawTexturedRect(10, 20, 30, 40, texture);

    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GLState::integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture));
    EXPECT_EQ(GLState::integer(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(GLState::integer(GL_BLEND_DST), GL_ONE);
    EXPECT_EQ(GLState::colour(), (std::array<GLfloat, 4>{0.5f, 0.25f, 1.0f, 0.75f}));
    EXPECT_TRUE(GLState::isIdentity(GLState::matrix(GL_MODELVIEW_MATRIX)));
    // Teardown does not cover texture generation, which would override the texture coordinates of
    // later drawing.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDeleteTextures(1, &texture);
}

TEST_F(EngineCore, ScreenQuadInsetStretchesTheInnerTextureRange)
{
    // Red rises with s: texel i of 256 holds level i.
    std::vector<unsigned char> ramp;
    for (int i = 0; i < 256; ++i)
        ramp.insert(ramp.end(), {static_cast<unsigned char>(i), 0, 0});
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps; with level 0 alone the texture would be
    // incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A row is 256 * 3 = 768 bytes, a multiple of 4, so the default unpack alignment expects no
    // padding.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, ramp.data());

    GLContext::fillRenderArea(0, 0, 0);
    // With blending off and white as the colour, the ramp's levels reach the framebuffer
    // unaltered.
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    engine->beginOverlay(0, 0);
    engine->drawScreenQuad(0.1f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    engine->endOverlay();
    glDisable(GL_TEXTURE_2D);

    // Window column x shows s = 0.1 + 0.8 (x + 0.5) / 1024, that is texel level s * 256 - 0.5.
    for (int x : {0, 256, 512, 1023}) {
        // Half a level is subtracted below because texel i has its centre at (i + 0.5) / 256.
        // Column 0 gives s = 0.1004 and level 25.2, column 1023 gives s = 0.8996 and level 229.8,
        // so the edge texels and the wrap mode play no part.
        const float s = 0.1f + 0.8f * (x + 0.5f) / kRenderWidth;
        // Pixels are read in window coordinates, so the viewport's offset is added to reach its
        // middle row.
        EXPECT_NEAR(GLContext::readPixel(x, kRenderOffsetY + kRenderHeight / 2)[0], s * 256 - 0.5f, 1.5) << x;
    }
    glDeleteTextures(1, &texture);
}

TEST_F(EngineCore, FogSetsTheClearColourWithAlphaZero)
{
    struct Case { GLfloat r, g, b, density; };
    for (const Case c : {Case{0, 0, 0, 0.03f}, Case{0.2f, 0.4f, 0.6f, 0.01f}}) {
        SCOPED_TRACE(c.r);
        // Alpha starts at 1, so the 0 expected below must come from setFog.
        glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
        engine->setFog(c.r, c.g, c.b, c.density);
        std::array<GLfloat, 4> clear{};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
        EXPECT_EQ(clear, (std::array<GLfloat, 4>{c.r, c.g, c.b, 0.0f}));
        EXPECT_TRUE(glIsEnabled(GL_FOG));
        EXPECT_EQ(GLState::integer(GL_FOG_MODE), GL_EXP);
        GLfloat density = 0;
        glGetFloatv(GL_FOG_DENSITY, &density);
        EXPECT_FLOAT_EQ(density, c.density);
        // Clearing shows that the colour reaches the framebuffer: a blue of 0.6 reads as 153.
        glClear(GL_COLOR_BUFFER_BIT);
        const auto p = GLContext::readPixel(5, 5);
        EXPECT_NEAR(p[2], c.b * 255, 1);
    }
}

}  // namespace

namespace {

// The perspective of vertical angle fovy (degrees), aspect 2, near 0.1 and far 900, column-major.
GLState::Matrix perspective(double fovy)
{
    // The tangent takes half the angle, in radians. At 90 degrees f is 1, so element 5 is 1 and
    // element 0 is 0.5 for the aspect of 2.
    const double f = 1.0 / std::tan(fovy * M_PI / 360.0);
    const double near = 0.1, far = 900.0;
    GLState::Matrix m{};
    m[0] = static_cast<GLfloat>(f / 2.0);
    m[5] = static_cast<GLfloat>(f);
    m[10] = static_cast<GLfloat>((far + near) / (near - far));
    m[11] = -1.0f;
    // Together with element 10 this maps z = -0.1 to depth -1 and z = -900 to depth 1 after the
    // division by w = -z.
    m[14] = static_cast<GLfloat>(2.0 * far * near / (near - far));
    return m;
}

void expectMatrix(const GLState::Matrix &actual, const GLState::Matrix &expected, const std::string &what)
{
    // The tolerance grows with elements above 1, because float error does too: 25 degrees gives
    // 4.51 in element 5 and so allows about 4.5e-5.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5 * std::max(1.0f, std::fabs(expected[i]))) << what << ", element " << i;
}

}  // namespace

TEST_F(EngineCore, InitGLAndFieldOfViewSetAPerspectiveOfAspectTwoFromPointOneTo900)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    engine->initGL(kRenderWidth, kRenderHeight, kRenderOffsetY);
    expectMatrix(GLState::matrix(GL_PROJECTION_MATRIX), perspective(25), "initGL");
    EXPECT_EQ(GLState::viewport(), (std::array<GLint, 4>{0, kRenderOffsetY, kRenderWidth, kRenderHeight}));
    EXPECT_EQ(GLState::integer(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(GLState::isIdentity(GLState::matrix(GL_MODELVIEW_MATRIX)));

    glTranslatef(4, 5, 6);
    // Unlike initGL, which resets the modelview, setFieldOfView must leave the caller's matrix
    // alone.
    const GLState::Matrix modelview = GLState::matrix(GL_MODELVIEW_MATRIX);
    // The angles follow one another without a reset, so multiplying onto the old projection
    // instead of replacing it would fail.
    for (const float angle : {75.0f, 130.0f, 20.5f}) {
        engine->setFieldOfView(angle);
        expectMatrix(GLState::matrix(GL_PROJECTION_MATRIX), perspective(angle),
                     "setFieldOfView " + std::to_string(angle));
        EXPECT_EQ(GLState::integer(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_EQ(GLState::matrix(GL_MODELVIEW_MATRIX), modelview);
        EXPECT_EQ(GLState::viewport(), (std::array<GLint, 4>{0, kRenderOffsetY, kRenderWidth, kRenderHeight}));
    }
    // Puts the 25 degree projection back for later tests, since teardown leaves the projection as
    // it is.
    engine->initGL(kRenderWidth, kRenderHeight, kRenderOffsetY);
}
