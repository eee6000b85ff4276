/*
 * Turns SDL events into calls on the demo and decides when the show ends, keeping no state of its
 * own.
 */
#include "demo/CMainLoop.h"

#include <SDL/SDL.h>

#include "demo/CDemo.h"

namespace {

constexpr int kSeekStep = 5000;  // ms per x / z press

}  // namespace

bool CMainLoop::handleEvent(CDemo *demo, const SDL_Event &event)
{
    if (event.type == SDL_QUIT)
        return true;
    if (event.type != SDL_KEYDOWN)
        return false;
    switch (event.key.keysym.sym) {
    case SDLK_ESCAPE: return true;
    case SDLK_SPACE: demo->togglePause(); break;
    case SDLK_x: demo->seek(kSeekStep); break;
    case SDLK_z: demo->seek(-kSeekStep); break;
    default: break;
    }
    return false;
}

bool CMainLoop::isOver(int engineMs)
{
    // The limit itself still belongs to the show: 184000 runs, 184001 is over.
    return engineMs > kShowLength;
}
