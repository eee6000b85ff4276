#pragma once

#include <GL/gl.h>

// Full render-area textured quads for the fast path, with the result and the GL state of
// CEngine::drawTexturedRect at (0, 0), 1024x512.
class CAreaQuad
{
public:
    // Draws texture 1:1 over the render area with nearest sampling (the same texels as linear
    // sampling at texel centres), under the caller's colour and blend function.
    static void drawNearest(GLuint texture);
    // Leaves the state the quad would leave without drawing it: for a quad that adds nothing.
    static void skip(GLuint texture);
};
