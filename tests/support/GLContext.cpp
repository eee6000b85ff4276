#include "support/GLContext.h"

#include <SDL/SDL.h>

#include <cstdlib>

#include "engine/CEngine.h"

namespace GLContext {

bool open()
{
    static int state = 0;  // 0 untried, 1 open, -1 failed
    if (state != 0)
        return state > 0;
    state = -1;
    if (!std::getenv("DISPLAY"))
        return false;
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return false;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_SetVideoMode(kWindowWidth, kWindowHeight, 0, SDL_OPENGL))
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

}  // namespace GLContext
