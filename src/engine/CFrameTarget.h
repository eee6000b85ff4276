#pragma once

#include "engine/CTexelQuad.h"

#include "engine/CRenderArea.h"

#include <functional>

// A rectangle of window pixels: x from the left edge, y from the bottom row.
struct ScreenRect
{
    int x;
    int y;
    int width;
    int height;
};

// Where the show draws: an off-screen frame buffer of the render size's frame, W x 1.5H (a texture of 8 bits
// per channel, 24-bit depth), whose render area is shown scaled into a window of any size with its shape kept;
// or, where the context has no frame buffer objects, straight into the 1024x768 window as before. Every copy of the frame reads
// the bound one.
class CFrameTarget
{
public:
    CFrameTarget() = default;
    CFrameTarget(const CFrameTarget &) = delete;
    CFrameTarget &operator=(const CFrameTarget &) = delete;

    // Place of an area of areaWidth x areaHeight px in an outer box: as large as fits, shape kept, centred.
    static ScreenRect fit(int areaWidth, int areaHeight, int outerWidth, int outerHeight);
    // True where the current context has frame buffer objects (OpenGL 3.0, or ARB_framebuffer_object).
    static bool supported();
    // (Re)binds the show's target for drawing and reading, whichever it is; call after drawing elsewhere.
    static void bindShowTarget();
    // The off-screen frame buffer the show draws into, 0 while it draws into the window.
    static GLuint showFramebuffer();
    // The render size of the show's frame: the off-screen frame's, the classic size in the window.
    static RenderSize showRenderSize();
    // True when that frame buffer keeps its rows top first, as a window does (and copies out of it must
    // turn them).
    static bool showRowsTopFirst();
    // The texture that frame buffer draws into (the frame's size, stored rows as it keeps them), 0
    // while the show draws into the window.
    static GLuint showColourTexture();
    // False when ZORV_FRAME_TARGET=window asks the show to draw straight into the window.
    static bool offscreenWanted();
    // Asks SDL for the window's buffers before a video mode is set: with depth where the show draws into
    // the window, without where it draws off-screen (llvmpipe scales a picture into a window without depth
    // buffer several times faster: its path for screen-aligned textured quads).
    static void askWindowBuffers(bool depth);
    // For a window made without a depth buffer, which drawing straight into it needs: restarts SDL's video so that
    // the next mode set makes a new window, with a new context. false, with one line on stderr, when SDL cannot.
    static bool restartVideoForDepth(const char *program);

    // Makes the off-screen frame buffer for a render area of that size and binds it (needs a current context);
    // false with reason() when the show has to draw into the window instead. ZORV_FRAME_TARGET=window asks for
    // the window.
    bool create(const RenderSize &renderSize = kClassicRenderSize);
    // Makes the frame buffer's storage anew for another render size, black, and binds it; false (the old size
    // kept) where the driver refuses it or the target is the window.
    bool resize(const RenderSize &renderSize);
    RenderSize renderSize() const { return size; }
    int frameWidth() const { return size.width; }
    int frameHeight() const { return size.height + size.height / 2; }
    bool isOffscreen() const { return framebuffer != 0; }
    // One line saying why create() fell back to the window; empty after success.
    const char *reason() const { return why; }

    // The window's back buffer := black bars, with the render area scaled in at fit() by linear filtering;
    // the window stays bound. Changes no other GL state. Draws nothing where the target is the window itself.
    void drawToWindow(int windowWidth, int windowHeight) const;
    // Shows the finished frame in a window of that size: drawToWindow, buffer swap, bindShowTarget.
    void present(int windowWidth, int windowHeight) const;
    // As present, with drawOver(windowWidth, windowHeight) drawing into the window between the scaling and
    // the swap: in window pixels, never in the frame buffer the show reads.
    void present(int windowWidth, int windowHeight, const std::function<void(int, int)> &drawOver) const;
    // The colour buffer that holds the show's picture while bindShowTarget is in force, for glReadBuffer.
    GLenum readBuffer() const { return framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK; }

private:
    // Defines the colour and depth storage at the frame's size and attaches them; false when incomplete.
    bool defineBuffers();
    // Window := black outside the picture's rectangle to (scissored clears, nothing else touched).
    static void clearBars(const ScreenRect &to, int windowWidth, int windowHeight);
    // The render area drawn into the window at to by a textured quad; false where the program does not run.
    bool drawPicture(const ScreenRect &to) const;

    GLuint framebuffer = 0;  // 0: the show draws into the window
    GLuint colour = 0;       // texture, BGRA 8 bits per channel (the order llvmpipe samples fastest)
    GLuint depth = 0;        // renderbuffer, 24-bit depth
    bool flipped = false;    // rows stored top first, as in a window
    CTexelQuad picture;      // the colour texture's texels scaled into the window, nothing more
    const char *why = "";
    RenderSize size = kClassicRenderSize;
    char refusal[96] = "";  // why, when the driver refused the size
};
