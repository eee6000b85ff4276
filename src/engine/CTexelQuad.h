#pragma once

#include "engine/CShaderProgram.h"

// A quad that fills the viewport with nothing but a texture's texels, every fixed step between the
// fragment and the target off: the form llvmpipe draws on its path for screen-aligned quads.
class CTexelQuad
{
public:
    // Builds its program once (needs the GL context); false where GLSL does not run.
    bool build(const char *name);
    bool valid() const { return program.valid(); }

    // The viewport (x, y, width, height) := texture's rectangle from (s0, t0) at the viewport's lower-left
    // corner to (s1, t1) at its upper-right, read on unit 0 by the texture's own filter, into the bound
    // draw frame buffer. Every other GL state it touches comes back as it was.
    void draw(GLuint texture, int x, int y, int width, int height, float s0, float t0, float s1, float t1) const;

private:
    CShaderProgram program;
};
