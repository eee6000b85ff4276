/*
 * Compiles a vertex and a fragment shader and links them into one program object. build passes
 * each source through compileStage and stores the program only after a successful link, so valid()
 * is never true for a half-built one.
 */
#include "engine/CShaderProgram.h"

#include <cstdio>

#include "engine/CGLFeatures.h"

namespace {

// Compiles one shader stage; 0 on failure, with the log printed under the program's name.
GLuint compileStage(const char *name, GLenum stage, const char *source)
{
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    char log[1024] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "zorv: shader %s does not compile: %s\n", name, log);
    glDeleteShader(shader);
    return 0;
}

}  // namespace

bool CShaderProgram::supported()
{
    return CGLFeatures::programs();
}

bool CShaderProgram::build(const char *name, const char *vertexSource, const char *fragmentSource)
{
    // A second call keeps the existing program and returns true without looking at the new
    // sources.
    if (program != 0 || !supported())
        return program != 0;
    GLuint vertex = compileStage(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compileStage(name, GL_FRAGMENT_SHADER, fragmentSource);
    // Both stages are compiled before this test, so one run prints the logs of both; the stage
    // that did compile is released here.
    if (vertex == 0 || fragment == 0) {
        if (vertex)
            glDeleteShader(vertex);
        if (fragment)
            glDeleteShader(fragment);
        return false;
    }
    GLuint linked = glCreateProgram();
    glAttachShader(linked, vertex);
    glAttachShader(linked, fragment);
    glLinkProgram(linked);
    // GL only marks attached shaders for deletion, so they live on until the program itself is
    // deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(linked, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = "";
        glGetProgramInfoLog(linked, sizeof log, nullptr, log);
        std::fprintf(stderr, "zorv: shader %s does not link: %s\n", name, log);
        glDeleteProgram(linked);
        return false;
    }
    program = linked;
    return true;
}

GLint CShaderProgram::uniform(const char *uniformName) const
{
    // GL silently ignores glUniform calls on location -1, so callers may set a missing uniform.
    return program ? glGetUniformLocation(program, uniformName) : -1;
}
