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

    // Builds the programs and packs the four fixed layers' grey and alpha into two textures (needs a GL
    // context); invalid where the context has no GLSL or a layer is not a 1024x512 grey image.
    COverlayComposite(GLuint frameLayer, GLuint greenLayer, GLuint blueLayer, GLuint dirtLayer);
    // Frees the packed textures and the sampler.
    ~COverlayComposite();
    COverlayComposite(const COverlayComposite &) = delete;
    COverlayComposite &operator=(const COverlayComposite &) = delete;
    bool valid() const { return programs[0].valid() && packed[0] != 0; }

    // The frame under the layers: the trail texture (when the last pass copied the frame into it)
    // or the plain clear colour; then the fade (rgb, alpha; alpha 0 for none) and the layers in order.
    // Leaves the GL state the reference layers leave behind. False, having drawn nothing, where a layer
    // has no texture (the reference then draws plain colour) or is not the one packed.
    bool draw(bool frameInTrail, const GLfloat fade[4], const Layer layers[kLayers]);

private:
    // One program per combination of the two tinted layers being visible (their alpha above 0).
    CShaderProgram programs[4];
    GLuint nearest;       // sampler object: nearest filtering for the 1:1 reads
    GLuint sources[4];    // the fixed layers: frame, green, blue, dirt
    GLuint packed[2];     // (frame grey, alpha, dirt grey, alpha) and (green grey, alpha, blue grey, alpha)
};
