#pragma once

#include <GL/gl.h>

// What a pass leaves behind for the drawing after it, as data. Every pass ends in overlay space's exit
// state as well: depth test and lighting on, modelview identity with the modelview matrix selected,
// program 0 and texture unit 0 active.
struct PassState
{
    enum Switch { Off, On, Kept };
    Switch blend;
    GLenum blendSource;       // blend function; 0 keeps the one in force
    GLenum blendDestination;
    Switch texturing;         // 2D texturing
    Switch generation;        // sphere-map generation of s and t
    bool setColour;           // colour below made current, else the current one kept
    GLfloat colour[4];
    bool bindTexture;         // texture below bound to unit 0, else the binding kept
    GLuint texture;
};

class CPassState
{
public:
    // The three full-area passes: blending on with (source, GL_ONE), texturing and generation off,
    // colour (1, 1, 1, alpha), texture bound.
    static PassState additive(GLenum source, float alpha, GLuint texture);
    // A textured quad over the render area, as drawTexturedRect leaves it: blending and texturing off,
    // generation on, texture bound, the caller's blend function and colour kept.
    static PassState texturedQuad(GLuint texture);
    // A plain quad blended over the render area, as the fade and flash quads leave it: blending off with
    // (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), texturing on, colour as given, generation and texture kept.
    static PassState plainQuad(const GLfloat colour[4]);

    // Sets exactly the state that s and the common exit state name.
    static void leave(const PassState &s);
};
