#pragma once

#include <GL/gl.h>

// The window and the letterboxed band the show draws into.
constexpr int kWindowWidth = 1024;   // px
constexpr int kWindowHeight = 768;   // px
constexpr int kRenderWidth = 1024;   // px
constexpr int kRenderHeight = 512;   // px
constexpr int kRenderOffsetY = 128;  // px from the window's bottom edge to the render area
constexpr int kGlowSize = 512;       // px, side of the glow pass's scratch square

// The band the show draws into, below both the engine and its passes: its size, the overlay space over it,
// the quads drawn in that space and the copy of the band into a texture. The engine owns one, hands it to
// its passes and forwards its own operations of the same names to it.
class CRenderArea
{
public:
    // The render size that overlay space spans (initGL stores it).
    void setSize(int w, int h);
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Orthographic overlay space, y down; width 0 stands for the render size. Lighting and depth test off.
    void beginOverlay(int w, int h) const;
    // Restores the projection; switches depth test and lighting on.
    void endOverlay() const;
    // One textured quad in overlay space, drawn upright with the caller's colour and blend function.
    void drawTexturedRect(int x, int y, int w, int h, GLuint texture) const;
    // One quad with texture coordinates inset by du, dv in the current space; changes no state.
    void drawScreenQuad(float du, float dv, int w, int h, int x, int y) const;
    // Copies the letterboxed render area of the frame buffer into the bound texture.
    static void copyRenderArea();

private:
    int width = kRenderWidth;    // px
    int height = kRenderHeight;  // px
};
