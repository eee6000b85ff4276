#pragma once

#include <GL/gl.h>

#include <array>

// Read-back of the GL state that the passes' contracts name.
namespace GLState {

using Matrix = std::array<GLfloat, 16>;

inline GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

inline Matrix matrix(GLenum name)
{
    Matrix m{};
    glGetFloatv(name, m.data());
    return m;
}

inline bool isIdentity(const Matrix &m)
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f))
            return false;
    return true;
}

// Current colour, RGBA.
inline std::array<GLfloat, 4> colour()
{
    std::array<GLfloat, 4> c{};
    glGetFloatv(GL_CURRENT_COLOR, c.data());
    return c;
}

// x, y, width, height in window px.
inline std::array<GLint, 4> viewport()
{
    std::array<GLint, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

}  // namespace GLState
