/*
 * Runs the live show frame by frame on two clocks. The engine clock is wall time counted from
 * startTicks and offset by clockStart, while the timeline moves by a delta that CShowClock derives
 * from the music. begin sets both origins, so it has to come before the first pass. Each pass
 * steps the show, checks for the end, drains the events and presents. run repeats passes until one
 * returns false.
 */
#include "app/CMainLoop.h"

#include <chrono>
#include <cstdio>

#include "app/CShowWindow.h"
#include "audio/CMusic.h"
#include "demo/CDemo.h"
#include "engine/CEngine.h"
#include "live/CLiveTools.h"
#include "show/CShow.h"

namespace {

constexpr int kSeekStep = 5000;  // ms per x / z press

// ms of a steady clock, finer than SDL's ticks, for the sound clock's lead.
double steadyMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CMainLoop::CMainLoop(CShow *show, CShowWindow *window, CLiveTools *tools, bool loop)
    : show(show), window(window), tools(tools), loop(loop), startTicks(0), previousTicks(0), clockStart(0)
{
    // The callback keeps the bare tools pointer, so the tools must outlive this loop.
    if (tools) {
        drawOver = [tools](int width, int height) { tools->drawOver(width, height); };
        tools->watchClock(&clock);
    }
}

void CMainLoop::begin(Uint32 ticks, int musicMs, int clockStartMs)
{
    clockStart = clockStartMs;
    show->setClock(clockStart);
    show->getEngine()->music->play(musicMs);
    startTicks = previousTicks = ticks;
}

bool CMainLoop::pass(Uint32 ticks, EventSource source, void *context)
{
    CEngine *engine = show->getEngine();
    CDemo *demo = show->getDemo();
    // Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 10 gives
    // 16.
    const int wallDelta = static_cast<int>(ticks - previousTicks);
    previousTicks = ticks;
    // The timeline follows the heard soundtrack while there is one; the engine clock keeps wall time.
    const int delta = clock.advance(steadyMs(), wallDelta, engine->music->getClock());
    // A resize the viewer made last frame: the render targets follow before this frame draws.
    RenderSize resized = kClassicRenderSize;
    if (window->takeRenderSizeChange(&resized))
        engine->setRenderSize(resized);
    // After begin with ticks 1000 and clockStartMs 30000, a pass at tick 1016 steps the engine to
    // 30016.
    show->step(static_cast<int>(ticks - startTicks) + clockStart, tools ? tools->beforeFrame(delta) : delta);
    bool quit = false;
    if (isOver(engine->getTime())) {
        if (loop) {  // from the beginning again, with a fresh engine clock and the beats of a first run
            demo->jumpTo(0, 0);
            // Only the engine clock's origin moves; previousTicks already holds this pass's ticks,
            // so the next delta is an ordinary frame's.
            startTicks = ticks;
            clockStart = 0;
            show->setClock(0);
        } else {
            quit = true;
        }
    }

    SDL_Event event;
    while (source(&event, context)) {
        if (event.type == SDL_VIDEORESIZE) {
            window->resize(event.resize.w, event.resize.h);
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RETURN &&
                   (event.key.keysym.mod & KMOD_ALT)) {
            window->toggleFullscreen();
        } else if (!tools || !tools->handleEvent(event)) {
            // handleEvent comes first in the expression, so an event after a quit request is still
            // acted on and cannot clear the request.
            quit = handleEvent(demo, event) || quit;
        }
    }
    if (tools)
        window->present(drawOver);
    else
        window->present();
    // Both clocks are read anew here, because the step and the swap took time since advance was
    // called.
    clock.frameShown(steadyMs(), engine->music->getClock());
    if (tools)
        tools->frameShown();
    return !quit;
}

void CMainLoop::run()
{
    // The lambda captures nothing, as EventSource is a plain function pointer. The loop has no
    // delay of its own.
    const EventSource sdl = [](SDL_Event *event, void *) { return SDL_PollEvent(event) != 0; };
    while (pass(SDL_GetTicks(), sdl, nullptr)) {
    }
}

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
    // Gentle mode belongs to the engine, not to demo, hence the singleton. The flush makes the
    // line appear at once when stdout is a pipe.
    case SDLK_g: {
        CEngine *engine = CEngine::instance();
        engine->setGentle(!engine->isGentle());
        std::printf("gentle %s\n", engine->isGentle() ? "on" : "off");
        std::fflush(stdout);
        break;
    }
    default: break;
    }
    return false;
}

bool CMainLoop::isOver(int engineMs)
{
    // At exactly kShowLength the show still runs; it ends on the first step beyond it.
    return engineMs > kShowLength;
}
