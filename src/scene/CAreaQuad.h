#pragma once

#include <GL/gl.h>

#include "engine/CFrameTarget.h"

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

    // Render-area px, x from the left, y from the bottom row (as GL stores a texture's rows).
    using Rect = ScreenRect;
    // The smallest rectangle that holds every texel of a render-area texture whose colour is not black
    // (width 0 where none is); the whole area where the texture is not 1024x512.
    static Rect litArea(GLuint texture);
    // drawNearest over rect alone, leaving the same state: for an additive quad whose texels outside
    // rect are black, over a frame whose alpha is already 1 wherever the quad would add to it.
    static void drawNearest(GLuint texture, const Rect &rect);
};
