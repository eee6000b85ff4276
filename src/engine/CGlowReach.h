#pragma once

#include "engine/CFrameTarget.h"
#include "engine/CRenderArea.h"

// Where the glow of a frame that is black outside a rectangle can be lit, pass by pass. The cube keeps
// black black; each stretch blur (taps inset up to 0.05 in texture coordinates) carries light away from
// the centre by up to a ninth of its distance from it; linear filtering spreads it by a texel.
class CGlowReach
{
public:
    // lit: render-area px (y from the bottom row) of a render area of that size, outside which the frame is black.
    CGlowReach(const ScreenRect &lit, const RenderSize &size);

    // Scratch-square px (half the width, the full height) each pass can light: the cube, then the vertical and horizontal blurs.
    const ScreenRect &cube() const { return cubeArea; }
    const ScreenRect &vertical() const { return verticalArea; }
    const ScreenRect &horizontal() const { return horizontalArea; }
    // Render-area px where the frame plus its glow can be lit: sum(), and wrapped() where its width is not 0.
    // The last column reads the scratch square's first one, and the first the last, as the glow texture
    // repeats: light at one side of the square shows at the other side of the render area.
    const ScreenRect &sum() const { return sumArea; }
    const ScreenRect &wrapped() const { return wrappedColumn; }
    // The box around sum() and wrapped(): outside it the glowed frame holds the clear colour alone.
    ScreenRect lit() const;

private:
    // [low, high) px of an axis size px long after a stretch blur, of light that was in [low, high).
    static void stretch(int size, int *low, int *high);

    ScreenRect cubeArea;
    ScreenRect verticalArea;
    ScreenRect horizontalArea;
    ScreenRect sumArea;
    ScreenRect wrappedColumn;
};
