#pragma once

#include <GL/gl.h>

#include <array>
#include <string>
#include <vector>

class CEngine;

// Opens the show's 1024x768 OpenGL window once per test process and sets up the engine like main does.
// Tests that need GL call GLContext::require(); it skips the test where no display is available.
namespace GLContext {

// True when the window is open (opens it on first use).
bool open();

// Opens a double-buffered OpenGL window of width x height px on the X display, retrying briefly while the server
// refuses clients; false where there is no display or no window. For tests that want a window of their own.
bool openWindow(int width, int height);

// Reads one RGB pixel of the window, y counted from the window's bottom row.
std::array<int, 3> readPixel(int x, int y);

// The render area's RGB pixels, 1024 x 512, bottom row first.
std::vector<unsigned char> readRenderArea();

// Fills the render area with one colour (values 0 to 1) and leaves the default GL state of a frame.
void fillRenderArea(float r, float g, float b);

// The engine with its copy and glow work textures made; the size line that prints is swallowed.
CEngine *engineWithRenderTargets();

// A new 2D texture, bound, of width x height texels given as tightly packed bytes of format (rows bottom
// first), read through filter (GL_LINEAR or GL_NEAREST) and left at the default wrap.
GLuint makeTexture(GLenum format, int width, int height, const unsigned char *texels, GLint filter);

// Path of a file under the source tree.
std::string sourcePath(const std::string &relative);

}  // namespace GLContext

#define REQUIRE_GL()                                             \
    do {                                                         \
        if (!GLContext::open())                                  \
            GTEST_SKIP() << "no display for an OpenGL window";   \
    } while (0)
