// Puts GL into a deliberately unusual state, runs the warm-up under two render modes and checks
// that nothing visible is left behind. State goes through snapshot() and pixels through
// readWindow(), once before the warm-up object exists and once after its last run, and the two
// readings are compared. The macro must stand before the GL headers, which declare the extension
// prototypes only when it is defined.
#define GL_GLEXT_PROTOTYPES 1  // program and sampler queries
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/CEngine.h"
#include "engine/CRenderPath.h"
#include "engine/CStartupWarmup.h"
#include "support/GLContext.h"
#include "support/GLState.h"

namespace {

// The GL state a scene constructor may rely on, read back whole.
struct Snapshot
{
    std::vector<GLint> integers;
    std::vector<GLboolean> enables;
    std::vector<GLState::Matrix> matrices;
    std::array<GLfloat, 4> colour;
};

// The order of the pushes is all that pairs a value with its name, so both sides of a comparison
// must come from this function.
Snapshot snapshot()
{
    Snapshot s;
    for (GLenum name : {GL_CURRENT_PROGRAM, GL_ACTIVE_TEXTURE, GL_MATRIX_MODE, GL_TEXTURE_BINDING_2D, GL_BLEND_SRC,
                        GL_BLEND_DST, GL_DEPTH_FUNC, GL_UNPACK_ALIGNMENT, GL_SAMPLER_BINDING, GL_DRAW_BUFFER,
                        GL_READ_BUFFER})
        s.integers.push_back(GLState::integer(name));
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    s.integers.insert(s.integers.end(), box, box + 4);
    const std::array<GLint, 4> viewport = GLState::viewport();
    s.integers.insert(s.integers.end(), viewport.begin(), viewport.end());
    for (GLenum cap : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_BLEND, GL_TEXTURE_2D, GL_LIGHTING, GL_FOG, GL_CULL_FACE})
        s.enables.push_back(glIsEnabled(cap));
    for (GLenum name : {GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX, GL_TEXTURE_MATRIX})
        s.matrices.push_back(GLState::matrix(name));
    s.colour = GLState::colour();
    return s;
}

void expectSame(const Snapshot &before, const Snapshot &after)
{
    EXPECT_EQ(before.integers, after.integers);
    EXPECT_EQ(before.enables, after.enables);
    EXPECT_EQ(before.matrices, after.matrices);
    EXPECT_EQ(before.colour, after.colour);
}

// The whole window, RGB rows bottom-up.
std::vector<unsigned char> readWindow()
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kWindowWidth) * kWindowHeight * 3);
    // Rows are packed without padding; at the default alignment of 4 a row whose byte length is
    // not a multiple of 4 would be padded and the read would run past the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

}  // namespace

// One warm-up: not on the reference path, then once on the fast path, touching no pixel but the scissored corner
// and putting back an unusual state exactly.
TEST(StartupWarmup, DrawsOnceOnTheFastPathAndLeavesStateAndPictureAsTheyWere)
{
    REQUIRE_GL();
    CEngine *engine = GLContext::engineWithRenderTargets();

    GLContext::fillRenderArea(0.25f, 0.5f, 0.75f);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glScissor(3, 5, 7, 9);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    // Not the initial 4, so a warm-up that resets the value instead of restoring it shows up.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glTranslatef(1.0f, 2.0f, 3.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    const Snapshot before = snapshot();
    const std::vector<unsigned char> picture = readWindow();

    CStartupWarmup warmup(engine);
    // The refused run comes first: the next one must still return true, so a refusal may not use
    // up the single warm-up.
    CEngine::instance()->setRenderPath(RenderMode::Reference);
    EXPECT_FALSE(warmup.run()) << "the reference path has no variants to warm";
    CEngine::instance()->setRenderPath(RenderMode::Fast);
    EXPECT_TRUE(warmup.run());
    EXPECT_FALSE(warmup.run()) << "a second warm-up would only cost time";
    expectSame(before, snapshot());

    const std::vector<unsigned char> after = readWindow();
    size_t changed = 0;
    // Index 3 skips the three bytes of pixel (0, 0), the first in the bottom-up buffer.
    for (size_t i = 3; i < picture.size(); ++i)  // all but the corner pixel the warm-up may draw into
        changed += picture[i] != after[i];
    EXPECT_EQ(changed, 0u);

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Deleting a bound texture also sets the binding back to 0.
    glDeleteTextures(1, &texture);
}
