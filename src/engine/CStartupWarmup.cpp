/*
 * Draws the engine's glow once ahead of time, between a full save and restore of the GL state. The
 * attribute stacks cover most of that state; the current program, the sampler bindings and the
 * matrices are not on them and are saved by hand.
 */
#include "engine/CStartupWarmup.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/CEngine.h"
#include "engine/CRenderPath.h"

namespace {

constexpr GLenum kMatrixModes[] = {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE};
constexpr int kSamplerUnits = 2;  // texture units the fast passes bind samplers on

}  // namespace

bool CStartupWarmup::run()
{
    // A call that comes too early leaves warmed false, so a later one can still draw.
    if (warmed || engine->getRenderPath() != RenderMode::Fast || !engine->hasRenderTargets())
        return false;
    warmed = true;

    GLint program = 0, activeUnit = GL_TEXTURE0, matrixMode = GL_MODELVIEW;
    GLint samplers[kSamplerUnits] = {0, 0};
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    for (int unit = 0; unit < kSamplerUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_SAMPLER_BINDING, &samplers[unit]);
    }
    glActiveTexture(activeUnit);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    // Each texture unit has its own texture matrix stack, so each is pushed with its unit active.
    // The active unit's is pushed again in the loop over kMatrixModes, and the pops below match
    // that count.
    for (int unit = 0; unit < kSamplerUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
    }
    glActiveTexture(activeUnit);
    for (const GLenum mode : kMatrixModes) {
        glMatrixMode(mode);
        glPushMatrix();
    }

    // This comes after glPushAttrib, so glPopAttrib brings back the caller's scissor box and test.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    engine->glow();

    glUseProgram(program);
    for (int unit = 0; unit < kSamplerUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glBindSampler(unit, samplers[unit]);
    }
    glActiveTexture(activeUnit);
    for (const GLenum mode : kMatrixModes) {
        glMatrixMode(mode);
        glPopMatrix();
    }
    glPopClientAttrib();
    glPopAttrib();
    glMatrixMode(matrixMode);
    glActiveTexture(activeUnit);
    return true;
}
