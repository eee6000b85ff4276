#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// While in scope, texture is bound to unit and read with nearest filtering: for 1:1 reads of a
// linear-filtered texture at texel centres, the same texels for less work. Uses a sampler object where
// the context has them, else the texture's own filters, which come back at the end. Unit 0 is active
// afterwards; the texture stays bound.
class CNearestRead
{
public:
    CNearestRead(GLenum unit, GLuint texture);
    ~CNearestRead();
    CNearestRead(const CNearestRead &) = delete;
    CNearestRead &operator=(const CNearestRead &) = delete;

private:
    GLenum unit;
    GLuint texture;
    GLint minFilter = GL_LINEAR;
    GLint magFilter = GL_LINEAR;
};
