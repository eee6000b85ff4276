#pragma once

#include <SDL/SDL.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "demo/CDemo.h"
#include "scene/CScene.h"

// A scene that records the (local, timeline) times it was drawn with and the image reloads it was told of.
class RecordingScene : public virtual CScene
{
public:
    void draw() override { drawn.push_back({getLocalTime(), getGlobalTime()}); }
    void imagesReloaded() override { ++reloads; }
    std::vector<std::pair<int, int>> drawn;
    int reloads = 0;  // calls of imagesReloaded
};

// A timeline with the show's five scene names registered as recording scenes; needs GL.
struct RecordingDemo
{
    RecordingDemo() : demo(new CDemo())
    {
        for (const char *name : {"landscape", "partiklar", "glowcube", "twist", "schack"}) {
            scenes.emplace_back(new RecordingScene());
            demo->addScene(name, scenes.back().get());
        }
    }
    RecordingScene *scene(const std::string &name) const
    {
        for (const auto &scene : scenes)
            if (scene->getName() == name)
                return scene.get();
        return nullptr;
    }

    std::unique_ptr<CDemo> demo;
    std::vector<std::unique_ptr<RecordingScene>> scenes;
};

// A key press as SDL delivers it.
inline SDL_Event keyPress(SDLKey sym)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = sym;
    return event;
}
