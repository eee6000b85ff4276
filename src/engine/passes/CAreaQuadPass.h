#pragma once

#include <GL/gl.h>

#include "engine/CFrameTarget.h"

class CRenderArea;

// What a scene knows of a layer it adds over the render area; the reference version ignores it.
struct LayerHint
{
    bool addsNothing;        // the quad leaves every pixel as it is (an alpha at or below 0, a black layer)
    const ScreenRect *lit;   // where given: the layer's texels outside it are black, and the blend adds
};

// A texture laid over the render area (1:1 where it has the render size) under the caller's colour and blend function, as
// drawTexturedRect at (0, 0) lays it. Leaves blending and texturing off, generation on, the texture bound,
// depth test and lighting on, modelview identity; colour and blend function as the caller set them.
class CAreaQuadPass
{
public:
    explicit CAreaQuadPass(const CRenderArea &area) : area(area) {}
    CAreaQuadPass(const CAreaQuadPass &) = delete;
    CAreaQuadPass &operator=(const CAreaQuadPass &) = delete;

    // The linearly filtered quad.
    void reference(GLuint texture);
    // The same pixels: nothing drawn where the hint says the quad adds nothing, only the lit rectangle
    // where one is given (texels of a texture of the render size), and nearest sampling, which reads the same
    // texels at texel centres. A texture of another size is drawn as the reference draws it.
    void fast(GLuint texture, const LayerHint &hint);

    // The smallest rectangle (x from the left, y from the bottom row) that holds every texel of a
    // texture whose colour is not black, in its texels; width 0 where none is. Reads the texture back: for
    // start-up, not for frames.
    static ScreenRect litArea(GLuint texture);

private:
    // True when texture's texels lie 1:1 on the render area's pixels.
    bool texelForPixel(GLuint texture) const;

    const CRenderArea &area;
};
