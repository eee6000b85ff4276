#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// One GLSL 1.10 program (vertex and fragment shader) for the fast render path.
// Build it once at start-up; a program that failed to build stays invalid and callers draw the
// reference passes instead.
class CShaderProgram
{
public:
    CShaderProgram() = default;
    CShaderProgram(const CShaderProgram &) = delete;
    CShaderProgram &operator=(const CShaderProgram &) = delete;

    // True where the current context runs GLSL programs (OpenGL 2.0 or later).
    static bool supported();

    // Compiles and links the two sources; false, with the driver's log on stderr, on any error.
    bool build(const char *name, const char *vertexSource, const char *fragmentSource);
    bool valid() const { return program != 0; }
    GLuint id() const { return program; }
    // Location of a uniform, -1 when the program has none of that name.
    GLint uniform(const char *uniformName) const;

private:
    GLuint program = 0;
};
