#pragma once

// First: it asks GL/gl.h for the entry points of GLSL programs.
#include "engine/CShaderProgram.h"
#include "engine/OverlayLayer.h"

class CRenderArea;
class CTrailPass;

// The end of a frame: the last scene pass's fade quad, then the five overlay layers (dots, frame, green
// and blue tinted dirt, dirt), each drawn with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA). The reference draws
// the fade when the node asks and the layers as five quads; the fast version keeps the fade and draws it
// with the layers and any pending trail mix in one fragment program that rounds as the blend unit does.
// Leaves blending and texturing off, generation on, the dirt layer's texture bound, blend function
// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), colour white, depth test and lighting on, modelview identity.
class CCompositePass
{
public:
    static constexpr int kLayers = 5;
    static constexpr int kMaxDotsChoices = 4;

    CCompositePass(const CRenderArea &area, CTrailPass &trail) : area(area), trail(trail) {}
    // Frees the baked textures.
    ~CCompositePass();
    CCompositePass(const CCompositePass &) = delete;
    CCompositePass &operator=(const CCompositePass &) = delete;

    // Builds the programs and bakes the layers as the show draws them (needs a GL context): layer 0 is one
    // of dotsChoices, layers 2 and 3 are grey images whose alpha changes from frame to frame, the other
    // colours stay. The fast version then draws where the context has GLSL and every layer is an image
    // of the render size; elsewhere it draws the reference's steps.
    void bake(const OverlayLayer layers[kLayers], const GLuint *dotsChoices, int dotsCount);
    // Frees what bake made and bakes again: for layer images uploaded anew into the same textures.
    void rebake(const OverlayLayer layers[kLayers], const GLuint *dotsChoices, int dotsCount);
    // The same layers baked again at the render size, after it changed.
    void resize();

    // The fade quad over the render area in colour at alpha (alpha-blended, untextured); it leaves
    // blending off with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), texturing on and that colour current.
    void fadeReference(const GLfloat colour[3], float alpha);
    // The same state left; the quad itself waits for the layers (a scene pass before them clears it).
    void fadeFast(const GLfloat colour[3], float alpha);
    // A scene pass begins: its clear removes a fade drawn before it.
    void dropFade() { fade[3] = 0.0f; }
    // The kept fade is drawn now, where no layers follow.
    void finishFade();

    void overlaysReference(const OverlayLayer layers[kLayers]);
    void overlaysFast(const OverlayLayer layers[kLayers]);
    // The fast version's one program pass; false, having drawn nothing, where a layer is not drawn as it
    // was baked (an untextured layer, another texture, a fixed layer in another colour).
    bool drawInOnePass(const OverlayLayer layers[kLayers]);
    // True when baking succeeded: the program runs here and every layer could be baked.
    bool valid() const { return programs[0].valid() && tints != 0; }

private:
    // Index into dotsBaked of a dots texture, or -1.
    int dotsChoice(GLuint texture) const;

    const CRenderArea &area;
    CTrailPass &trail;
    GLfloat fade[4] = {0, 0, 0, 0};      // the kept fade quad's colour and alpha; alpha 0: none
    // One program per combination of the two tinted layers being visible (their alpha above 0).
    CShaderProgram programs[4];
    // Each program's per-frame uniforms, looked up once when it is built.
    struct Uniforms
    {
        GLint origin, dotsX, useFrame, frameLevel, base, fadeColour, fadeAlpha, tint[2], area;
    };
    Uniforms uniforms[4] = {};
    OverlayLayer baked[kLayers] = {};    // the layers as baked; the tinted layers' alpha is free
    GLuint dotsSources[kMaxDotsChoices] = {};
    GLuint dotsBaked[kMaxDotsChoices] = {};  // each dots choice's blend terms, see bakeLayer
    int dotsCount = 0;
    GLuint frameBaked = 0;               // the frame layer's blend terms
    GLuint dirtBaked = 0;                // the dirt layer's blend terms
    GLuint tints = 0;                    // (green grey, alpha, blue grey, alpha)
};
