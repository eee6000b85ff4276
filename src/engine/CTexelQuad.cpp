/*
 * Draws a texture over a viewport rectangle with a minimal shader, leaving the caller's GL state
 * as it found it. build must succeed before draw is called; it fixes the sampler to unit 0, the
 * unit on which draw binds the texture.
 */
#include "engine/CTexelQuad.h"

#include "engine/CGLFeatures.h"

namespace {

// The position skips the matrices, so corners at -1 and 1 fill the viewport whatever transforms
// are current.
const char *const kVertex = R"(#version 110
varying vec2 uv;
void main()
{
    gl_Position = gl_Vertex;
    uv = gl_MultiTexCoord0.xy;
}
)";

const char *const kFragment = R"(#version 110
uniform sampler2D picture;
varying vec2 uv;
void main()
{
    gl_FragColor = texture2D(picture, uv);
}
)";

}  // namespace

bool CTexelQuad::build(const char *name)
{
    if (!program.build(name, kVertex, kFragment))
        return false;
    // glUniform1i acts on the current program, so this one is made current briefly and the
    // caller's is put back.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(program.id());
    glUniform1i(program.uniform("picture"), 0);
    glUseProgram(static_cast<GLuint>(current));
    return true;
}

void CTexelQuad::draw(GLuint texture, int x, int y, int width, int height, float s0, float t0, float s1,
                      float t1) const
{
    GLint current = 0, sampler = 0;
    // The attribute stack does not hold the current program or the sampler binding, so both are
    // read here and restored by hand.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glActiveTexture(GL_TEXTURE0);
    const bool samplers = CGLFeatures::samplers();
    if (samplers) {
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        // A bound sampler object would override the texture's own filter and wrap settings.
        glBindSampler(0, 0);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glViewport(x, y, width, height);
    // None of these would change a pixel of such a quad, and any of them keeps llvmpipe off its fast path.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_DITHER);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_POLYGON_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program.id());
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0); glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(s1, t0); glVertex2f(1.0f, -1.0f);
    glTexCoord2f(s1, t1); glVertex2f(1.0f, 1.0f);
    glTexCoord2f(s0, t1); glVertex2f(-1.0f, 1.0f);
    glEnd();
    glUseProgram(static_cast<GLuint>(current));
    if (samplers)
        glBindSampler(0, static_cast<GLuint>(sampler));
    // Brings back the viewport, the texture binding, the switches, the masks and the active unit.
    glPopAttrib();
}
