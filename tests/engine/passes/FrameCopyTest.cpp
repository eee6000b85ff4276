#include "engine/CFrameTarget.h"  // first: it asks for the GL 3 prototypes before gl.h comes in

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/CEngine.h"
#include "engine/passes/CFrameCopy.h"
#include "support/GLContext.h"
#include "support/GLState.h"

namespace {

// Fills the bound target's whole 1024x768 frame with noise in every channel, alpha included.
void paintNoise(unsigned seed)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(kWindowWidth) * kWindowHeight * 4);
    for (unsigned char &v : rgba) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<unsigned char>(seed >> 16);
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glWindowPos2i(0, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(kWindowWidth, kWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

// The texture as a program samples it: drawn 1:1 into the bound target's lower-left corner with
// (1, 1, 1, 1) x texel, then that corner read back as RGBA. Alpha reads as the sampler gives it.
std::vector<unsigned char> sampled(GLuint texture, int width, int height)
{
    CEngine *engine = CEngine::instance();
    glViewport(0, 0, width, height);
    engine->beginOverlay(width, height);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    engine->drawScreenQuad(0.0f, 0.0f, width, height, 0, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    engine->endOverlay();
    glDisable(GL_TEXTURE_2D);
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glViewport(0, kRenderOffsetY, kRenderWidth, kRenderHeight);
    return rgba;
}

GLuint newTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

}  // namespace

// Out of the show's off-screen frame, whose rows are kept top first, the copy turns the rows itself and
// must give every texel, alpha as sampled included, that the driver's copy gives: for the render area and
// the glow's square, with the frame's alpha and as an RGB copy, into a texture that was never defined,
// one the driver's RGB copy defined, and one it made before. Every GL state stays as it was.
TEST(FrameCopy, OutOfTheOffScreenFrameTexelsAreTheDriversCopy)
{
    REQUIRE_GL();
    CFrameTarget target;
    if (!CFrameTarget::supported())
        GTEST_SKIP() << "no frame buffer objects in this context";
    ASSERT_TRUE(target.create()) << target.reason();
    ASSERT_TRUE(CFrameTarget::showRowsTopFirst()) << "the driver keeps this frame's rows bottom first: nothing to turn";
    const CRenderArea area;
    CFrameCopy frameCopy(area);
    struct Rect { const char *name; int x, y, width, height; } rects[] = {
        {"render area", 0, kRenderOffsetY, kRenderWidth, kRenderHeight}, {"glow square", 0, 0, kGlowSize, kGlowSize}};
    int compared = 0;
    for (const Rect &r : rects) {
        for (const CFrameCopy::Alpha alpha : {CFrameCopy::Alpha::Frame, CFrameCopy::Alpha::Opaque}) {
            const bool opaque = alpha == CFrameCopy::Alpha::Opaque;
            SCOPED_TRACE(std::string(r.name) + (opaque ? ", RGB copy" : ", frame alpha"));
            const GLuint driver = newTexture(), fresh = newTexture(), redefined = newTexture(), again = newTexture();
            CFrameTarget::bindShowTarget();
            paintNoise(static_cast<unsigned>(r.width + (opaque ? 1 : 0)));
            // The driver's copy, as the reference steps make it.
            glBindTexture(GL_TEXTURE_2D, driver);
            if (opaque) {
                glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, r.x, r.y, r.width, r.height, 0);
            } else {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, r.width, r.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, r.x, r.y, r.width, r.height);
            }
            glBindTexture(GL_TEXTURE_2D, redefined);
            glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 16, 16, 0);  // a reference copy was here before
            // The frame's own texture is read by the copies; its filters are the picture's scaling.
            const auto frameFilters = [] {
                std::array<GLint, 2> filters = {0, 0};
                glBindTexture(GL_TEXTURE_2D, CFrameTarget::showColourTexture());
                glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filters[0]);
                glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filters[1]);
                return filters;
            };
            const std::array<GLint, 2> filtersBefore = frameFilters();
            // Every state the copy must leave alone, set to something it would change.
            glBindTexture(GL_TEXTURE_2D, again);
            glEnable(GL_SCISSOR_TEST);
            glScissor(1, 2, 3, 4);
            glViewport(5, 6, 7, 8);
            glEnable(GL_BLEND);
            glTexCoord2f(0.25f, 0.75f);
            frameCopy.copy(fresh, r.x, r.y, r.width, r.height, alpha);
            frameCopy.copy(redefined, r.x, r.y, r.width, r.height, alpha);
            frameCopy.copy(again, r.x, r.y, r.width, r.height, alpha);
            frameCopy.copy(again, r.x, r.y, r.width, r.height, alpha);  // a second time into the same texture
            EXPECT_EQ(GLState::integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(again));
            EXPECT_EQ(GLState::integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(CFrameTarget::showFramebuffer()));
            EXPECT_EQ(GLState::integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(CFrameTarget::showFramebuffer()));
            EXPECT_EQ(GLState::viewport(), (std::array<GLint, 4>{5, 6, 7, 8}));
            EXPECT_EQ(GLState::integer(GL_SCISSOR_BOX), 1);
            EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
            EXPECT_TRUE(glIsEnabled(GL_BLEND));
            EXPECT_EQ(GLState::integer(GL_CURRENT_PROGRAM), 0);
            GLfloat texCoord[4];
            glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord);
            EXPECT_EQ(texCoord[1], 0.75f);
            EXPECT_EQ(frameFilters(), filtersBefore);
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_BLEND);

            // Sampled in a window-sized corner of the off-screen frame, after the copies.
            const std::vector<unsigned char> expected = sampled(driver, r.width, r.height);
            for (const GLuint copy : {fresh, redefined, again}) {
                const std::vector<unsigned char> got = sampled(copy, r.width, r.height);
                size_t differing = 0;
                for (size_t i = 0; i < got.size(); ++i)
                    differing += got[i] != expected[i];
                EXPECT_EQ(differing, 0u) << "texture " << copy;
                ++compared;
            }
            const GLuint textures[] = {driver, fresh, redefined, again};
            glDeleteTextures(4, textures);
        }
    }
    EXPECT_EQ(compared, 12);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);  // the other engine tests draw into the window
    glColor4f(1, 1, 1, 1);
}
