#pragma once

#include "engine/CShaderProgram.h"
#include "engine/passes/CFrameCopy.h"

class CRenderArea;

// What the full-area passes share: the steps that open and close their reference versions, which blend
// quads one at a time, and their fast versions, which draw one fragment program that repeats the
// blend unit's 8-bit rounding in its arithmetic.
class CFullAreaPass
{
public:
    CFullAreaPass(const CRenderArea &area, CFrameCopy &frameCopy) : area(area), frameCopy(frameCopy) {}
    CFullAreaPass(const CFullAreaPass &) = delete;
    CFullAreaPass &operator=(const CFullAreaPass &) = delete;

protected:
    // Texturing on, colour white, depth test and generation off, the render area copied into copyTexture,
    // overlay space, blending on with (GL_SRC_ALPHA, GL_ONE).
    void beginReference(GLuint copyTexture);
    // Out of overlay space; texturing off, depth test on.
    void endReference();
    // Depth test and generation off, the render area copied into copyTexture (bound), overlay space,
    // blending off.
    void beginFast(GLuint copyTexture);
    // The render area's quad with program in use.
    void drawWith(const CShaderProgram &program);
    // The render area's quad in the current state.
    void drawArea();
    // A fragment program: the version line, the level maths, then body. false on a build error.
    static bool buildFragment(CShaderProgram &program, const char *name, const char *vertex, const char *body);

    // Overlay-space quad with its texture coordinate, as the blended quads draw it.
    static const char *const kPlainVertex;

    const CRenderArea &area;
    CFrameCopy &frameCopy;  // the fast versions' copies of the frame
};
