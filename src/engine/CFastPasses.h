#pragma once

#include "engine/CFrameTarget.h"
#include "engine/CShaderProgram.h"

class CEngine;

// The post-processing passes as single fragment-program passes. Each one draws the same 8-bit picture
// as the step-by-step blended passes in PostProcess.cpp: the programs repeat the frame buffer's
// rounding after every blend in their arithmetic, and leave the same GL state behind.
class CFastPasses
{
public:
    explicit CFastPasses(CEngine &engine) : engine(engine) {}
    CFastPasses(const CFastPasses &) = delete;
    CFastPasses &operator=(const CFastPasses &) = delete;

    // Compiles the programs once (needs the GL context); afterwards ready() tells whether they run here.
    void build();
    bool ready() const { return built; }

    // Same contracts as CEngine::glow, radialBlur and addFrameRepeated, given the engine's work textures.
    void glow(GLuint copyTexture, GLuint glowTexture, const ScreenRect *lit);
    void radialBlur(GLuint copyTexture);
    void addFrameRepeated(GLuint copyTexture, int count, float alpha);

    // The 8-bit level the frame buffer's blending gives a colour or alpha value in [0, 1].
    static int blendLevel(float value);

private:
    // Copies the render area into copyTexture (bound afterwards) and enters overlay space, blending off.
    void beginPass(GLuint copyTexture);
    // Back from overlay space to the 3D state the additive passes leave: program 0, depth test on.
    void endPass(GLuint copyTexture, float alpha);
    // Draws the overlay's full-area quad with program bound.
    void drawWith(const CShaderProgram &program);
    // Scissor box := area, its rows counted from window row originY, within bound (x, y, w, h) where given.
    static void scissor(const ScreenRect &area, int originY, const GLint *bound);
    // Puts back the scissor test and box found on entry.
    static void restoreScissor(GLboolean enabled, const GLint box[4]);

    CEngine &engine;
    bool attempted = false;
    bool built = false;
    CShaderProgram cubeProgram;    // frame squeezed to the scratch square, channels cubed
    CShaderProgram blurProgram;    // six-tap stretch blur along one axis
    CShaderProgram sumProgram;     // frame + 10 x glow
    CShaderProgram radialProgram;  // frame + 15 zoomed layers
    CShaderProgram repeatProgram;  // frame + count x frame x alpha
    GLuint nearestSampler = 0;     // 1:1 reads of a linear-filtered texture: same texels, cheaper
    GLuint litQuery = 0;           // whether the glow's frame had any lit pixel
    // Uniform locations, looked up once.
    GLint blurAxis = -1, blurInsets = -1, blurWeight = -1;
    GLint radialInsets = -1, radialWeights = -1;
    GLint repeatCount = -1, repeatWeight = -1;
};
