#pragma once

#include <GL/gl.h>

// The classic size: the window and the letterboxed band the show was made for.
constexpr int kWindowWidth = 1024;   // px
constexpr int kWindowHeight = 768;   // px
constexpr int kRenderWidth = 1024;   // px
constexpr int kRenderHeight = 512;   // px
constexpr int kRenderOffsetY = 128;  // px from the window's bottom edge to the render area
constexpr int kGlowSize = 512;       // px, side of the glow pass's scratch square
// Overlay space keeps the classic size's units at every render size, so every overlay quad scales by itself.
constexpr int kOverlayWidth = kRenderWidth;    // overlay units
constexpr int kOverlayHeight = kRenderHeight;  // overlay units
// Render sizes are W x H with W = 2H, even, from this height up.
constexpr int kMinRenderHeight = 256;  // px

// A render size: the picture's pixels, W = 2H.
struct RenderSize
{
    int width;   // px
    int height;  // px
    bool operator==(const RenderSize &other) const { return width == other.width && height == other.height; }
    bool operator!=(const RenderSize &other) const { return !(*this == other); }
};
constexpr RenderSize kClassicRenderSize{kRenderWidth, kRenderHeight};

// The band the show draws into, below both the engine and its passes: its size, the frame it sits in (W x 1.5H,
// the band in the middle, as 1024x512 sits in 1024x768), the overlay space over it, the quads drawn in that space
// and the copy of the band into a texture. The engine owns one, hands it to its passes and forwards its own
// operations of the same names to it.
class CRenderArea
{
public:
    // The render size; the frame, the band's offset and the glow square follow it.
    void setSize(int w, int h);
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    RenderSize size() const { return {width, height}; }
    // px from the frame's bottom edge to the band: a quarter of its height.
    int offsetY() const { return height / 4; }
    // The frame the band sits in, px.
    int frameWidth() const { return width; }
    int frameHeight() const { return height + height / 2; }
    // Side of the glow's scratch square: half the width, the full height, px.
    int glowSize() const { return height; }
    // Render px per classic px: the factor every size given in pixels is scaled by.
    float pixelScale() const { return static_cast<float>(height) / kRenderHeight; }

    // Orthographic overlay space, y down; width 0 stands for the overlay's 1024x512 units. Lighting and depth
    // test off.
    void beginOverlay(int w, int h) const;
    // Restores the projection; switches depth test and lighting on.
    void endOverlay() const;
    // One textured quad in overlay space, drawn upright with the caller's colour and blend function.
    void drawTexturedRect(int x, int y, int w, int h, GLuint texture) const;
    // One quad with texture coordinates inset by du, dv in the current space; changes no state.
    void drawScreenQuad(float du, float dv, int w, int h, int x, int y) const;
    // Copies the letterboxed render area of the frame buffer into the bound texture.
    void copyRenderArea() const;

    // True for a size the show draws at: W = 2H, both even, H from kMinRenderHeight up.
    static bool valid(const RenderSize &size);
    // The largest render size inside an outer box of that many px, as its band shows it (the smallest size
    // where the box is smaller); no side above maxWidth px.
    static RenderSize fitting(int outerWidth, int outerHeight, int maxWidth);
    // "WxH" with W = 2H, both even, H from kMinRenderHeight up; false for anything else.
    static bool parse(const char *text, RenderSize *size);

private:
    int width = kRenderWidth;    // px
    int height = kRenderHeight;  // px
};
