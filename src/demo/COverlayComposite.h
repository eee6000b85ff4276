#pragma once

// First: it asks GL/gl.h for the entry points of GLSL programs.
#include "engine/CShaderProgram.h"

// The fast path's end of a frame: the last node's fade quad and the five overlay layers as one
// fragment-program pass that reproduces the blends' 8-bit rounding layer by layer.
class COverlayComposite
{
public:
    // One layer: its texture, the current colour it is drawn with, its left edge in render-area px.
    struct Layer
    {
        GLuint texture;
        GLfloat colour[4];
        int x;
    };
    static constexpr int kLayers = 5;
    static constexpr int kMaxDotsChoices = 4;

    // Builds the programs and bakes the layers as the show draws them (needs a GL context): layer 0 is
    // one of dotsChoices, layers 2 and 3 are grey images whose alpha changes from frame to frame, the
    // other colours stay. Invalid where the context has no GLSL or a layer is not a 1024x512 image.
    COverlayComposite(const Layer layers[kLayers], const GLuint *dotsChoices, int dotsCount);
    // Frees the baked textures and the sampler.
    ~COverlayComposite();
    COverlayComposite(const COverlayComposite &) = delete;
    COverlayComposite &operator=(const COverlayComposite &) = delete;
    bool valid() const { return programs[0].valid() && tints != 0; }

    // The frame under the layers: the trail texture (when the last pass copied the frame into it) times
    // frameLevel / 255 as a blend multiplies it, or the plain clear colour; then the fade (rgb, alpha;
    // alpha 0 for none) and the layers in order.
    // Leaves the GL state the reference layers leave behind. False, having drawn nothing, where a layer
    // has no texture (the reference then draws plain colour) or is not drawn as it was baked.
    bool draw(bool frameInTrail, int frameLevel, const GLfloat fade[4], const Layer layers[kLayers]);

private:
    // Index into dotsBaked of a dots texture, or -1.
    int dotsChoice(GLuint texture) const;

    // One program per combination of the two tinted layers being visible (their alpha above 0).
    CShaderProgram programs[4];
    // Each program's per-frame uniforms, looked up once when it is built.
    struct Uniforms
    {
        GLint origin, dotsX, useFrame, frameLevel, base, fadeTerm, fadeAlpha, tint[2];
    };
    Uniforms uniforms[4];
    GLuint nearest;                      // sampler object: nearest filtering for the trail's 1:1 reads
    Layer baked[kLayers];                // the layers as baked; the tinted layers' alpha is free
    GLuint dotsSources[kMaxDotsChoices];
    GLuint dotsBaked[kMaxDotsChoices];   // each dots choice's blend terms, see bakeLayer
    int dotsCount;
    GLuint frameBaked;                   // the frame layer's blend terms
    GLuint dirtBaked;                    // the dirt layer's blend terms
    GLuint tints;                        // (green grey, alpha, blue grey, alpha)
};
