/*
 * Gives GL tests one shared window, plus helpers that draw into its back buffer and read it back.
 * open() has to succeed before the other GL helpers run, because they issue calls against the
 * current context and the engine it set up. openWindow() only makes a window and leaves the engine
 * alone. No helper swaps buffers, so the readers see whatever was drawn last.
 */
#include "support/GLContext.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <cstdlib>

#include "engine/CEngine.h"

namespace GLContext {

bool openWindow(int width, int height)
{
    if (!std::getenv("DISPLAY"))
        return false;
    // Without a GL-capable X11 window SDL would fall back to a text-mode driver; tests want X11 or a skip.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    // Test processes started together can be refused by the X server for a moment: retry briefly.
    constexpr int kAttempts = 20;
    constexpr int kRetryDelay = 100;  // ms
    bool opened = false;
    // The wait comes before every attempt but the first, so a refusing server costs at most 19 x
    // 100 ms of delay.
    for (int attempt = 0; attempt < kAttempts && !opened; ++attempt) {
        if (attempt > 0)
            SDL_Delay(kRetryDelay);
        if (SDL_Init(SDL_INIT_VIDEO) < 0)
            continue;
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        opened = SDL_SetVideoMode(width, height, 0, SDL_OPENGL) != nullptr;
        // SDL_Init skips a subsystem that is already up, so video is shut down to make the next
        // attempt connect afresh.
        if (!opened)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return opened;
}

bool open()
{
    static int state = 0;  // 0 untried, 1 open, -1 failed
    if (state != 0)
        return state > 0;
    // Marked failed before trying, so later calls return false at once instead of going through
    // the retries again.
    state = -1;
    if (!openWindow(kWindowWidth, kWindowHeight))
        return false;
    CEngine::instance()->initGL(kRenderWidth, kRenderHeight, kRenderOffsetY);
    state = 1;
    return true;
}

std::array<int, 3> readPixel(int x, int y)
{
    unsigned char rgb[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

std::vector<unsigned char> readRenderArea()
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kRenderWidth) * kRenderHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, kRenderOffsetY, kRenderWidth, kRenderHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

void fillRenderArea(float r, float g, float b)
{
    CEngine *engine = CEngine::instance();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glColor4f(r, g, b, 1.0f);
    engine->beginOverlay(0, 0);
    engine->drawScreenQuad(0, 0, kRenderWidth, kRenderHeight, 0, 0);
    engine->endOverlay();
    glColor4f(1, 1, 1, 1);
}

std::string sourcePath(const std::string &relative)
{
    return std::string(ZORV_SOURCE_DIR) + "/" + relative;
}

CEngine *engineWithRenderTargets()
{
    CEngine *engine = CEngine::instance();
    // gtest allows one stdout capture at a time, so a test that is already capturing must not call
    // this.
    testing::internal::CaptureStdout();
    engine->createRenderTargets();
    testing::internal::GetCapturedStdout();
    return engine;
}

GLuint makeTexture(GLenum format, int width, int height, const unsigned char *texels, GLint filter)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps; with only level 0 uploaded the texture would
    // be incomplete and not applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // At the default alignment of 4, a 3 texel RGB row of 9 bytes would be read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, texels);
    return texture;
}

}  // namespace GLContext
