/*
 * Covers the render area with a texture, one texel to a pixel, or leaves the GL state of such a
 * draw without drawing.
 */
#include "scene/CAreaQuad.h"

#include "engine/CEngine.h"

void CAreaQuad::drawNearest(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    // Filters belong to the texture object, not to the draw, so they are read first and put back
    // for its other users.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    CEngine::instance()->drawTexturedRect(0, 0, kRenderWidth, kRenderHeight, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
}

void CAreaQuad::skip(GLuint texture)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, texture);
    // The current texture coordinate is state that outlives a quad.
    glTexCoord2f(0.0f, 1.0f);  // the quad's last corner
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
