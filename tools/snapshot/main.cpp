// Renders the show, or one scene of it, frame by frame without real-time waiting and saves the
// window at chosen timeline times as PNG files. It finds the show's data as the show does.
//
//   snapshot [--scene NAME] [--start MS] [--step MS] [--music] MS:FILE.png [MS:FILE.png ...]
//
// Without --scene the whole show plays from data/script.xml, overlays included. With --scene only
// that scene is drawn, as if one node starting at --start (default 0) held it for the whole show.
// Frames are --step ms apart (default 40); the engine clock runs with the timeline. With --music the
// soundtrack is opened and moved to the timeline time before every frame, so the scenes' spectrum
// bands follow it; without it they read silence.
#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture/PngFile.h"
#include "demo/CDemo.h"
#include "audio/CMusic.h"
#include "app/StartupCheck.h"
#include "engine/CEngine.h"
#include "engine/ShowPaths.h"
#include "scene/CScene.h"
#include "show/CShow.h"

namespace {

constexpr int kDefaultStep = 40;  // ms between rendered frames

struct Shot
{
    int timeMs;
    std::string path;
};

// Writes the whole window (read from the back buffer) as an RGB PNG; false on failure.
bool saveWindow(const std::string &path)
{
    constexpr size_t kRowBytes = static_cast<size_t>(kWindowWidth) * 3;
    std::vector<unsigned char> bottomUp(kRowBytes * kWindowHeight), topDown(bottomUp.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    for (int row = 0; row < kWindowHeight; ++row)  // GL rows run bottom-up
        std::copy_n(&bottomUp[(kWindowHeight - 1 - row) * kRowBytes], kRowBytes, &topDown[row * kRowBytes]);
    return writeRgbPng(path, kWindowWidth, kWindowHeight, topDown.data());
}

int usage()
{
    std::fprintf(stderr, "usage: snapshot [--scene NAME] [--start MS] [--step MS] [--music] MS:FILE.png [MS:FILE.png ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char *argv[])
{
    std::string sceneName;
    int start = 0;
    int step = kDefaultStep;
    bool withMusic = false;
    std::vector<Shot> shots;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--music") {
            withMusic = true;
            continue;
        }
        if ((arg == "--scene" || arg == "--start" || arg == "--step") && i + 1 < argc) {
            const char *value = argv[++i];
            if (arg == "--scene")
                sceneName = value;
            else if (arg == "--start")
                start = std::atoi(value);
            else
                step = std::max(1, std::atoi(value));
            continue;
        }
        const size_t colon = arg.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == arg.size())
            return usage();
        shots.push_back(Shot{std::atoi(arg.substr(0, colon).c_str()), arg.substr(colon + 1)});
    }
    if (shots.empty())
        return usage();
    std::sort(shots.begin(), shots.end(), [](const Shot &a, const Shot &b) { return a.timeMs < b.timeMs; });

    const std::string noData = StartupCheck::dataFolder("snapshot", CDataFolder::placesOfThisProcess());
    if (!noData.empty()) {
        std::fprintf(stderr, "%s\n", noData.c_str());
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "snapshot: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_SetVideoMode(kWindowWidth, kWindowHeight, 0, SDL_OPENGL)) {
        std::fprintf(stderr, "snapshot: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    CShow *show = new CShow(withMusic ? CShow::Music::Played : CShow::Music::Silent,
                            sceneName.empty() ? ShowPaths::kScript : nullptr);
    CEngine *engine = show->getEngine();
    CDemo *demo = show->getDemo();
    if (withMusic)
        engine->music->play(0);

    CScene *scene = nullptr;
    if (!sceneName.empty()) {
        for (CScene *candidate : demo->getScenes())
            if (candidate->getName() == sceneName)
                scene = candidate;
        if (!scene) {
            std::fprintf(stderr, "snapshot: no scene called \"%s\"\n", sceneName.c_str());
            return 1;
        }
    }

    int now = 0;  // ms of timeline and engine clock
    int status = 0;
    for (const Shot &shot : shots) {
        while (true) {
            const int delta = std::min(step, shot.timeMs - now);
            now += std::max(delta, 0);
            if (withMusic)
                engine->music->setTime(now);
            if (scene) {
                show->setClock(now);
                // The timeline's frame without its overlays: beat clock, black trail, one scene pass.
                engine->music->update(now);
                engine->beginFrame();
                if (now >= start) {
                    scene->setLocalTime(now - start);
                    scene->setGlobalTime(now);
                    scene->renderFrame();
                    engine->finishFrame();
                }
            } else {
                show->step(now, std::max(delta, 0));
            }
            if (now >= shot.timeMs)
                break;
            SDL_GL_SwapBuffers();
        }
        if (saveWindow(shot.path)) {
            std::printf("%d ms: %s\n", now, shot.path.c_str());
            std::fflush(stdout);  // progress shows while the next shot renders
        } else {
            std::fprintf(stderr, "snapshot: cannot write \"%s\"\n", shot.path.c_str());
            status = 1;
        }
        SDL_GL_SwapBuffers();
    }
    SDL_Quit();
    return status;
}
