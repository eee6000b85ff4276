#pragma once

#include <GL/gl.h>

// One layer laid over the finished picture: its texture, the colour it is drawn with, its left edge in
// render-area px (the layer is 1024x512, drawn with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)).
struct OverlayLayer
{
    GLuint texture;
    GLfloat colour[4];
    int x;
};
