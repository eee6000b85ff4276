#pragma once

#include <SDL/SDL.h>

#include <string>

#include "engine/CFrameTarget.h"

// The live show's window: fullscreen at the desktop's own resolution or a resizable window, switchable while
// the show runs, with each finished frame scaled into it and its shape kept.
class CShowWindow
{
public:
    // Remembers the desktop's size; call with SDL video up and before any video mode is set. renderSize is
    // "--render-size" as given (empty: the default).
    CShowWindow(bool fullscreen, int windowWidth, int windowHeight, bool vsync, const std::string &renderSize = "");
    CShowWindow(const CShowWindow &) = delete;
    CShowWindow &operator=(const CShowWindow &) = delete;

    // Opens the OpenGL window, chooses the render size (one line on stderr says which and why) and binds the
    // show's frame target at it; false with one line on stderr.
    bool open(const char *program);
    // True once, after a resize or a switch changed the native render size: *size is the new one, the frame
    // target already made anew at it. The caller makes the engine's targets anew before its next frame.
    bool takeRenderSizeChange(RenderSize *size);
    RenderSize renderSize() const { return target.renderSize(); }
    // Shows the finished frame and binds the show's target again for the next one.
    void present();
    // The same, with drawOver(width, height) drawing into the window before the swap (see CFrameTarget).
    void present(const std::function<void(int, int)> &drawOver);
    // Follows the window's new size after the viewer resized it (SDL_VIDEORESIZE).
    void resize(int width, int height);
    // Fullscreen to window or back (Alt+Enter).
    void toggleFullscreen();

    bool isFullscreen() const { return fullscreen; }
    bool isOffscreen() const { return target.isOffscreen(); }
    int getWidth() const { return width; }    // px of the window or screen now
    int getHeight() const { return height; }  // px

private:
    // Sets the video mode for the current fullscreen choice and size; false when SDL refuses it.
    bool setMode();
    // setMode, the caption and the hidden cursor; false with one line on stderr.
    bool openMode(const char *program);
    // The native render size follows the window's size now in force (nothing when the size is fixed).
    void followNativeSize();

    CFrameTarget target;
    bool fullscreen;
    bool direct;        // drawing straight into the window, which then keeps the picture's own 1024x768
    bool vsync;
    int desktopWidth;   // px, the screen's resolution before the show set a mode
    int desktopHeight;  // px
    int windowWidth;    // px, size when not fullscreen; follows the viewer's resizing
    int windowHeight;   // px
    int width;          // px, the surface SDL gave for the mode in force
    int height;         // px
    std::string renderSizeAsked;  // "--render-size" as given
    bool native = false;          // the render size follows the window
    bool sizeChanged = false;     // the target's render size changed since the last takeRenderSizeChange
};
