#pragma once

#include "engine/passes/CFullAreaPass.h"

// The frame added onto itself count times at alpha: frame x (1 + count x alpha), saturating. Leaves
// blending on with (GL_SRC_ALPHA, GL_ONE), depth test and lighting on, texturing and generation off,
// colour (1, 1, 1, alpha), or (1, 1, 1, 1) when count is 0 or less, copyTexture bound, modelview identity.
class CFrameRepeatPass : public CFullAreaPass
{
public:
    CFrameRepeatPass(const CRenderArea &area, CFrameCopy &frameCopy) : CFullAreaPass(area, frameCopy) {}

    // Builds the fast version's program (needs the GL context); false where it does not run here.
    bool build();
    // count blended quads.
    void reference(GLuint copyTexture, int count, float alpha);
    // The same picture from one program; nothing drawn where it adds nothing.
    void fast(GLuint copyTexture, int count, float alpha);

private:
    CShaderProgram program;
    GLint countUniform = -1;
    GLint weightUniform = -1;
};
