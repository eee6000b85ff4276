#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>

#include "engine/CEngine.h"
#include "engine/CGLFeatures.h"
#include "support/GLContext.h"

namespace {

// The features the fast passes lean on are asked of the context, never assumed. Run as it is, the test
// sees llvmpipe's OpenGL 4.5, which has them all; with ZORV_EXPECT_OLD_GL set (and Mesa told to offer
// OpenGL 2.1 without those extensions, see tests/CMakeLists.txt) it sees none of them, and every pass
// test in the same run checks the fallbacks against the reference.
TEST(GLFeatures, ReportWhatTheContextOffers)
{
    REQUIRE_GL();
    const bool old = std::getenv("ZORV_EXPECT_OLD_GL") != nullptr;
    EXPECT_EQ(CGLFeatures::samplers(), !old);
    EXPECT_EQ(CGLFeatures::conditionalRender(), !old);
    EXPECT_EQ(CGLFeatures::frameBuffers(), !old);
    EXPECT_EQ(CGLFeatures::glsl130(), !old);
    EXPECT_EQ(CGLFeatures::has(2, 0, "GL_NO_SUCH_EXTENSION"), true);
    EXPECT_EQ(CGLFeatures::has(99, 0, "GL_NO_SUCH_EXTENSION"), false);
}

// The fast passes raise no GL error, with or without the newer features.
TEST(GLFeatures, FastPassesRaiseNoGLError)
{
    REQUIRE_GL();
    CEngine *engine = GLContext::engineWithRenderTargets();
    engine->setRenderPath(RenderMode::Fast);
    while (glGetError() != GL_NO_ERROR) {
    }
    GLContext::fillRenderArea(0.8f, 0.5f, 0.2f);
    engine->glow();
    GLContext::fillRenderArea(0.1f, 0.1f, 0.1f);  // a frame too dark to glow
    engine->glow();
    engine->radialBlur();
    engine->addFrameRepeated(2, 0.3f);
    engine->beginFrame();
    engine->finishFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
