/*
 * Pins down the GL state that the radial blur, glow and frame repeat passes hand to whatever draws
 * next, and checks that creating the render targets twice keeps the same glow texture. The state
 * test first sets values a pass has to change, runs the pass, then queries the state it left.
 * Texture names are read from the current binding, so the order of calls and the active texture
 * unit matter throughout.
 */
#include "support/PassPictures.h"

#include "support/GLState.h"

namespace {

using namespace PassPictures;

// What the three full-area passes leave behind, and the render targets they work in.
class FullAreaPass : public BothPaths
{
};

TEST_P(FullAreaPass, CreateRenderTargetsPrintsSizeAndReusesItsTextures)
{
    CEngine *engine = CEngine::instance();
    GLint first = 0, again = 0;
    testing::internal::CaptureStdout();
    engine->createRenderTargets();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &first);
    engine->createRenderTargets();
    // The second call must bind the same name again. A fresh texture would make the names differ,
    // and the size queries below also read whichever texture this call left bound.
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

TEST_P(FullAreaPass, EachPassLeavesItsState)
{
    // Read before the loop, because every pass leaves a different texture bound and the name could
    // then no longer be taken from the binding.
    GLint glowName = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &glowName);

    struct Case
    {
        const char *name;
        void (*run)(TestPasses &);
        GLenum blendSrc;
        float alpha;
    };
    // Alpha is that of the current colour after the pass: 0.3 - 14 x 0.013333334 is about 0.1133
    // for the blur, and 1/11 about 0.0909 for the glow. With a count of 0 the 0.4 passed in must
    // not show up, so 1 is expected.
    const Case cases[] = {
        {"radialBlur", [](TestPasses &p) { p.radialBlur(); }, GL_SRC_ALPHA, 0.3f - 14 * 0.013333334f},
        {"glow", [](TestPasses &p) { p.glow(); }, GL_ONE, 1.0f / 11},
        {"addFrameRepeated(3, 0.4)", [](TestPasses &p) { p.addFrameRepeated(3, 0.4f); }, GL_SRC_ALPHA, 0.4f},
        {"addFrameRepeated(0, 0.4)", [](TestPasses &p) { p.addFrameRepeated(0, 0.4f); }, GL_SRC_ALPHA, 1.0f},
    };
    // GL names are never negative, so -1 means no pass has run yet; the first case sets the name
    // the later ones must match.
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
        // Moves the modelview matrix off identity, so the identity check after the pass can only
        // succeed if the pass reset it.
        glTranslatef(1, 2, 3);
        const GLState::Matrix projection = GLState::matrix(GL_PROJECTION_MATRIX);
        c.run(*passes);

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
        // Texture and sampler bindings belong to the active unit, so the second unit has to be
        // selected before it can be queried.
        glActiveTexture(GL_TEXTURE1);
        EXPECT_EQ(GLState::integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(otherUnitTexture));
        EXPECT_EQ(GLState::integer(GL_SAMPLER_BINDING), 0);
        glActiveTexture(GL_TEXTURE0);
    }
    // Deleting a bound texture also resets its binding to 0, so the second unit is left empty.
    glDeleteTextures(1, &otherUnitTexture);
}


BOTH_PATHS_INSTANTIATE(FullAreaPass);

}  // namespace
