#include <SDL/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "capture/Capture.h"
#include "demo/CDemo.h"
#include "demo/CLiveTools.h"
#include "demo/CMainLoop.h"
#include "demo/CShowClock.h"
#include "audio/CMusic.h"
#include "demo/CShowWindow.h"
#include "demo/CommandLine.h"
#include "demo/StartupCheck.h"
#include "engine/CDataFolder.h"
#include "engine/CEngine.h"
#include "show/CShow.h"
#include "ZorvVersion.h"

namespace {

constexpr int kMaxWindowSide = 16384;  // px, largest side "--window" accepts

// ms of a steady clock, finer than SDL's ticks, for the sound clock's lead.
double steadyMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char *argv[])
{
    const CommandLine options = CommandLine::parse(argc, argv);
    if (options.help || options.version) {  // answered without data, display or window
        const std::string text = options.help ? CommandLine::helpText() : "zorv " + std::string(kZorvVersion) + "\n";
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    for (const std::string &unknown : options.unknown)
        std::fprintf(stderr, "zorv: unknown switch \"%s\" ignored; zorv --help lists the switches\n", unknown.c_str());
    const std::string noData = StartupCheck::dataFolder("zorv", CDataFolder::placesOfThisProcess());
    if (!noData.empty()) {
        std::fprintf(stderr, "%s\n", noData.c_str());
        return 1;
    }
    // X11 is SDL's one driver with OpenGL here; without this SDL falls back to text-mode drivers that draw
    // on the terminal and only then fail. A driver the user names is kept.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "%s\n", StartupCheck::display(std::getenv("DISPLAY"), SDL_GetError()).c_str());
        return 1;
    }
    if (options.isCapture())
        return runCapture(options);
    if (options.windowWidth <= 0 || options.windowHeight <= 0 || options.windowWidth > kMaxWindowSide ||
        options.windowHeight > kMaxWindowSide) {
        std::fprintf(stderr, "zorv: --window wants WxH, two whole numbers from 1 to %d, such as 1280x720\n",
                     kMaxWindowSide);
        SDL_Quit();
        return 1;
    }
    CShowWindow window(options.fullscreen, options.windowWidth, options.windowHeight, options.vsync);
    if (!window.open("zorv")) {
        SDL_Quit();
        return 1;
    }

    // Built once the window is open (the images decode on worker threads while the scenes are built).
    // Lives until the process ends, never freed; static so the show's objects stay reachable to a leak checker.
    static CShow *const show = new CShow(CShow::Music::Played);
    CEngine *engine = show->getEngine();
    CDemo *demo = show->getDemo();

    // For the show's makers: edits on disk reloaded, the navigation keys, the F1 readout. Lives as the show
    // does, so its textures never outlive the GL context.
    static CLiveTools *const tools = new CLiveTools(demo, engine->textureManager, ShowPaths::kScript,
                                                    ShowPaths::kImageFolder, ShowPaths::kReadoutFonts);
    const std::function<void(int, int)> drawOver = [](int width, int height) { tools->drawOver(width, height); };
    // ms the engine clock stands at when the loop begins: "--start" counts the show's end as if it had
    // played from 0 to there.
    int clockStart = 0;
    if (options.startAt >= 0) {
        tools->startAt(options.startAt);
        clockStart = demo->getTime();
        show->setClock(clockStart);
    }

    bool quit = false;
    engine->music->play(options.startAt >= 0 ? demo->getTime() : options.startTime);
    Uint32 startTicks = SDL_GetTicks();
    Uint32 previousTicks = startTicks;
    // The timeline follows the heard soundtrack while there is one; the engine clock keeps wall time.
    static CShowClock clock;
    tools->watchClock(&clock);

    while (!quit) {
        const int wallDelta = static_cast<int>(SDL_GetTicks() - previousTicks);
        previousTicks = SDL_GetTicks();
        const int delta = clock.advance(steadyMs(), wallDelta, engine->music->getClock());
        show->step(static_cast<int>(SDL_GetTicks() - startTicks) + clockStart, tools->beforeFrame(delta));
        if (CMainLoop::isOver(engine->getTime())) {
            if (options.loop) {  // from the beginning again, with a fresh engine clock and the beats of a first run
                demo->jumpTo(0, 0);
                startTicks = SDL_GetTicks();
                clockStart = 0;
                show->setClock(0);
            } else {
                quit = true;
            }
        }

        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_VIDEORESIZE) {
                window.resize(event.resize.w, event.resize.h);
            } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RETURN &&
                       (event.key.keysym.mod & KMOD_ALT)) {
                window.toggleFullscreen();
            } else if (!tools->handleEvent(event)) {
                quit = CMainLoop::handleEvent(demo, event) || quit;
            }
        }
        window.present(drawOver);
        clock.frameShown(steadyMs(), engine->music->getClock());
        tools->frameShown();
    }

    SDL_Quit();
    return 0;
}
