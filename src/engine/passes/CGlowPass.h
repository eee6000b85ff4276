#pragma once

#include "engine/CFrameTarget.h"
#include "engine/passes/CFullAreaPass.h"

// The glow: render area := clear colour + frame + 10 x the frame's cubed colours, at 512x512, smeared by a
// vertical then a horizontal six-tap stretch blur. Leaves blending on with (GL_ONE, GL_ONE), depth test and
// lighting on, texturing and generation off, colour (1, 1, 1, 1/11), copyTexture bound, the render area's
// viewport, modelview identity; the depth buffer cleared over the whole window, the colour outside the
// render area.
class CGlowPass : public CFullAreaPass
{
public:
    CGlowPass(CEngine &engine, CFrameCopy &frameCopy) : CFullAreaPass(engine, frameCopy) {}
    ~CGlowPass();

    // Builds the fast version's programs (needs the GL context); false where they do not run here.
    bool build();

    // The steps one blended quad at a time.
    void reference(GLuint copyTexture, GLuint glowTexture);
    // The same picture from four programs. lit, where given, holds every render-area pixel (x from the
    // left, y from the bottom row) of the frame that is not black: the programs then draw only where the
    // glow can reach. A scissor test already in force bounds every step and is kept.
    void fast(GLuint copyTexture, GLuint glowTexture, const ScreenRect *lit);

private:
    CShaderProgram cubeProgram;  // frame squeezed to the scratch square, channels cubed
    CShaderProgram blurProgram;  // six-tap stretch blur along one axis
    CShaderProgram sumProgram;   // frame + repeats x glow
    GLuint litQuery = 0;         // whether the cube lit any pixel, where draws can wait on it
    GLint blurAxis = -1;
};
