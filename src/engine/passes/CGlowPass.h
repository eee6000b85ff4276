#pragma once

#include "engine/CFrameTarget.h"
#include "engine/passes/CFullAreaPass.h"

// The glow: render area := clear colour + frame + 10 x the frame's cubed colours, at half the width by the full height, smeared by a
// vertical then a horizontal six-tap stretch blur. Leaves blending on with (GL_ONE, GL_ONE), depth test and
// lighting on, texturing and generation off, colour (1, 1, 1, 1/11), copyTexture bound, the render area's
// viewport, modelview identity; the depth buffer cleared over the whole window, the colour outside the
// render area.
class CGlowPass : public CFullAreaPass
{
public:
    CGlowPass(const CRenderArea &area, CFrameCopy &frameCopy) : CFullAreaPass(area, frameCopy) {}
    ~CGlowPass();

    // Builds the fast version's programs (needs the GL context); false where they do not run here.
    bool build();
    // The scratch squares made anew at the render size's glow square, after it changed.
    void resize();
    // True where the squares draw the corner's picture: their frame buffers interpolate the taps' coordinates
    // with the frame's own rounding only where 1 / side is exact, a power of two; at other sides a texel's filter
    // weights can come out one step apart.
    bool squaresExact() const;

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
    // Where frame buffer objects run: two squares of the glow's size the programs draw into and read from in turn,
    // instead of the window's corner and a copy after every step.
    GLuint squares[2] = {0, 0};
    GLuint squareFramebuffers[2] = {0, 0};
    bool squaresReady = false;

    // The cube program within area of the scratch square (bounded by a scissor box where given), counted by
    // the lit query.
    void drawCube(const ScreenRect &area, const GLint *bound);
    // The bound blur program along axis (x, y) within area, where the lit query found light.
    void drawBlur(GLfloat x, GLfloat y, const ScreenRect &area, const GLint *bound);
    // Makes the squares and their frame buffers; false where frame buffer objects do not run.
    bool buildSquares();
    // The cube and both blurs into the squares; the glow ends in squares[0]. Draws only in reach.
    void blurInSquares(const class CGlowReach &reach);
    // Render area := clear colour + frame (copyTexture) + repeats x the glow bound on unit 0, within reach;
    // the scissor state given comes back. Ends the pass and leaves its state.
    void sum(GLuint copyTexture, const class CGlowReach &reach, const GLint scissorBox[4], bool scissorWas);
};
