#pragma once

#include <GL/gl.h>

// A decoded image, 8 bits per channel, rows tightly packed, bottom row first.
struct TextureImage
{
    int width;              // px
    int height;             // px
    GLenum format;          // GL_LUMINANCE, GL_RGB, GL_LUMINANCE_ALPHA or GL_RGBA
    int components;         // bytes per pixel, 1 to 4, matching format
    GLuint texture;         // filled in by the texture manager on upload
    unsigned char *pixels;  // width * height * components bytes, owned (delete[])
};
