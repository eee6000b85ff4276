#pragma once

#include "engine/passes/CFullAreaPass.h"

// The radial blur: 15 zoomed, fading copies of the render area added onto it. Leaves blending on with
// (GL_SRC_ALPHA, GL_ONE), depth test and lighting on, texturing and generation off, colour (1, 1, 1, the
// last layer's alpha), copyTexture bound, modelview identity.
class CRadialBlurPass : public CFullAreaPass
{
public:
    CRadialBlurPass(const CRenderArea &area, CFrameCopy &frameCopy) : CFullAreaPass(area, frameCopy) {}

    // Builds the fast version's program (needs the GL context); false where it does not run here.
    bool build();
    // The layers one blended quad at a time.
    void reference(GLuint copyTexture);
    // The same picture from one program.
    void fast(GLuint copyTexture);

private:
    CShaderProgram program;
};
