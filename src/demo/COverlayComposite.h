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

    // Builds the programs (needs a GL context); invalid where the context has no GLSL.
    COverlayComposite();
    bool valid() const { return programs[0].valid(); }

    // The frame under the layers: the trail texture (when the last pass copied the frame into it)
    // or the plain clear colour; then the fade (rgb, alpha; alpha 0 for none) and the layers in order.
    // Leaves the GL state the reference layers leave behind. False, having drawn nothing, where a layer
    // has no texture (the reference then draws plain colour).
    bool draw(bool frameInTrail, const GLfloat fade[4], const Layer layers[kLayers]);

private:
    // One program per combination of the two tinted layers being visible (their alpha above 0).
    CShaderProgram programs[4];
    GLuint nearest;  // sampler object: nearest filtering for the 1:1 reads
};
