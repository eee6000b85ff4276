#pragma once

#include "engine/CFrameTarget.h"

class CRenderArea;

// Copies a rectangle of the frame into a texture, texel for texel as glCopyTexSubImage2D does, the fastest
// way the frame allows. The show's off-screen frame keeps its rows top first, and the driver turns them
// one pixel at a time when it copies out of it; here one draw of the frame's own texture, mirrored and
// read texel for texel, turns them into the target texture: a screen-aligned quad of texels into an 8-bit
// colour-only target, which llvmpipe runs on its fast path for such quads, with no copy made first for the
// GL thread to wait on. Elsewhere (the window) the driver's copy runs.
class CFrameCopy
{
public:
    explicit CFrameCopy(const CRenderArea &area) : area(area) {}
    CFrameCopy(const CFrameCopy &) = delete;
    CFrameCopy &operator=(const CFrameCopy &) = delete;

    // How the copied texels' alpha reads afterwards: the frame's, or 1 as in a copy into an RGB texture.
    enum class Alpha { Frame, Opaque };

    // texture := the frame's rectangle from (x, y), width x height px (at most the render size), at its origin,
    // as glCopyTexSubImage2D (Alpha::Frame) or glCopyTexImage2D into RGB (Alpha::Opaque) makes it. The
    // texture may be (re)defined as RGBA of exactly that size; the binding is left as it was, like every
    // other GL state. The scissor test does not apply; call it outside conditional rendering, which a
    // copy ignores and a draw obeys.
    void copy(GLuint texture, int x, int y, int width, int height, Alpha alpha);
    // The render area, as CRenderArea::copyRenderArea reads it.
    void copyRenderArea(GLuint texture, Alpha alpha);

private:
    // Makes the mirroring program; false where it does not run.
    bool prepare();
    // A frame buffer drawing into texture, made on first use.
    GLuint framebufferFor(GLuint texture);

    const CRenderArea &area;
    static constexpr int kTargets = 8;  // textures with a frame buffer of their own
    bool attempted = false;
    bool ready = false;
    CTexelQuad mirror;              // the frame's texels, rows turned
    GLuint textures[kTargets] = {};
    GLuint framebuffers[kTargets] = {};
    int next = 0;                   // slot the next new texture takes
};
