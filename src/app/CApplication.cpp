#include "app/CApplication.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/CMainLoop.h"
#include "app/CShowWindow.h"
#include "app/CWarningCard.h"
#include "app/Capture.h"
#include "app/CommandLine.h"
#include "app/StartupCheck.h"
#include "demo/CDemo.h"
#include "engine/CDataFolder.h"
#include "engine/CEngine.h"
#include "live/CLiveTools.h"
#include "show/CShow.h"

namespace {

constexpr int kMaxWindowSide = 16384;  // px, largest side "--window" accepts

}  // namespace

int CApplication::run(const CommandLine &options, const char *version)
{
    if (options.help || options.version) {  // answered without data, display or window
        const std::string text = options.help ? CommandLine::helpText() : "zorv " + std::string(version) + "\n";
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
    CShowWindow window(options.fullscreen, options.windowWidth, options.windowHeight, options.vsync, options.renderSize);
    if (!window.open("zorv")) {
        SDL_Quit();
        return 1;
    }

    // The photosensitivity warning stands in the window while the scenes are built, and a little longer when
    // building was quicker than reading it.
    std::unique_ptr<CWarningCard> card;
    if (options.warning) {
        card = std::make_unique<CWarningCard>(ShowPaths::kReadoutFonts);
        card->show(window.getWidth(), window.getHeight());
    }
    // Built once the window is open (the images decode on worker threads while the scenes are built).
    // Lives until the process ends, never freed; static so the show's objects stay reachable to a leak checker.
    static CShow *const show = new CShow(CShow::Music::Played);
    // For the show's makers: edits on disk reloaded, the navigation keys, the F1 readout. Lives as the show
    // does, so its textures never outlive the GL context.
    static CLiveTools *const tools = new CLiveTools(show->getDemo(), show->getEngine()->textureManager,
                                                    ShowPaths::kScript, ShowPaths::kImageFolder,
                                                    ShowPaths::kReadoutFonts);
    if (card && !card->hold()) {  // closed or Escape while the warning stood: the show does not start
        SDL_Quit();
        return 0;
    }
    show->getEngine()->setGentle(options.gentle || (card && card->gentleAsked()));
    card.reset();
    // "--start": timeline, music and beat as a show played straight there, and the engine clock with them.
    if (options.startAt >= 0)
        tools->startAt(options.startAt);
    const int startedAt = options.startAt >= 0 ? show->getDemo()->getTime() : 0;
    CMainLoop loop(show, &window, tools, options.loop);
    loop.begin(SDL_GetTicks(), options.startAt >= 0 ? startedAt : options.startTime, startedAt);
    loop.run();

    SDL_Quit();
    return 0;
}
