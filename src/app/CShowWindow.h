#pragma once

#include <SDL/SDL.h>

#include "engine/CFrameTarget.h"

// The live show's window: fullscreen at the desktop's own resolution or a resizable window, switchable while
// the show runs, with each finished frame scaled into it and its shape kept.
class CShowWindow
{
public:
    // Remembers the desktop's size; call with SDL video up and before any video mode is set.
    CShowWindow(bool fullscreen, int windowWidth, int windowHeight, bool vsync);
    CShowWindow(const CShowWindow &) = delete;
    CShowWindow &operator=(const CShowWindow &) = delete;

    // Opens the OpenGL window and binds the show's frame target; false with one line on stderr.
    bool open(const char *program);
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
};
