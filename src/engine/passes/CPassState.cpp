// Holds the GL state a pass ends in as plain data and applies it in one place. The builders each
// fill a PassState for one kind of drawing, and leave() turns it into GL calls, adding the exit
// state common to them.
#define GL_GLEXT_PROTOTYPES 1
#include "engine/passes/CPassState.h"

#include <GL/glext.h>

namespace {

// Kept matches neither branch, so the capability stays as it is.
void set(GLenum capability, PassState::Switch to)
{
    if (to == PassState::On)
        glEnable(capability);
    else if (to == PassState::Off)
        glDisable(capability);
}

}  // namespace

PassState CPassState::additive(GLenum source, float alpha, GLuint texture)
{
    return PassState{PassState::On, source, GL_ONE, PassState::Off, PassState::Off, true, {1.0f, 1.0f, 1.0f, alpha},
                     true, texture};
}

PassState CPassState::texturedQuad(GLuint texture)
{
    return PassState{PassState::Off, 0, 0, PassState::Off, PassState::On, false, {0, 0, 0, 0}, true, texture};
}

PassState CPassState::plainQuad(const GLfloat colour[4])
{
    return PassState{PassState::Off, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, PassState::On, PassState::Kept, true,
                     {colour[0], colour[1], colour[2], colour[3]}, false, 0};
}

void CPassState::leave(const PassState &s)
{
    glUseProgram(0);
    // Comes before the bind and the texturing switches, which act on the active unit.
    glActiveTexture(GL_TEXTURE0);
    if (s.bindTexture)
        glBindTexture(GL_TEXTURE_2D, s.texture);
    // GL_ZERO is also 0, so a PassState cannot name it as source factor.
    if (s.blendSource != 0)
        glBlendFunc(s.blendSource, s.blendDestination);
    set(GL_BLEND, s.blend);
    set(GL_TEXTURE_2D, s.texturing);
    set(GL_TEXTURE_GEN_S, s.generation);
    set(GL_TEXTURE_GEN_T, s.generation);
    if (s.setColour)
        glColor4fv(s.colour);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
