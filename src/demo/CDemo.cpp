/*
 * Runs the timeline: a frame advances the time, steps the music's beat clock, draws the active
 * node of each track and lays five overlay layers on top. Scenes are found by name, so scenes and
 * tracks have to be registered before addEffectNode refers to them. The time in ms is the state
 * the methods share: togglePause, seek and jumpTo change how or where it runs and bring the music
 * along, and the choice of dot layer is stamped with it.
 */
#include "demo/CDemo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio/CMusic.h"
#include "demo/CEffectNode.h"
#include "demo/CTrack.h"
#include "engine/CEngine.h"
#include "engine/CTextureManager.h"
#include "scene/CScene.h"

namespace {

constexpr int kDotsInterval = 15;        // ms; a new dot layer once more than this has passed
constexpr int kDotsOffsetRange = 500;    // px of random horizontal jump
constexpr int kDotsBaseX = -100;         // px
constexpr float kLayerAlpha = 0.6f;      // dot and frame layers
constexpr double kTintAlpha = 0.2;       // peak alpha of the tinted dirt layers
constexpr double kGreenPeriod = 3000.0;  // ms per radian
constexpr double kBluePeriod = 5000.0;   // ms per radian
constexpr int kOverlayLayers = 5;

// The five overlay layers as drawn this frame, bottom first: dots, frame, green, blue, dirt; fixed holds
// the frame, green, blue and dirt textures.
void overlayLayers(const GLuint fixed[4], GLuint dots, int dotsX, float greenAlpha, float blueAlpha,
                   OverlayLayer layers[kOverlayLayers])
{
    // The order counts twice: it is the blending order, and COverlayComposite also takes index 2
    // as green and index 3 as blue.
    const OverlayLayer table[kOverlayLayers] = {
        {dots, {1.0f, 1.0f, 0.0f, kLayerAlpha}, dotsX},
        {fixed[0], {1.0f, 1.0f, 0.0f, kLayerAlpha}, 0},
        {fixed[1], {0.5f, 1.0f, 0.5f, greenAlpha}, 0},
        {fixed[2], {0.5f, 0.5f, 1.0f, blueAlpha}, 0},
        {fixed[3], {1.0f, 1.0f, 1.0f, 1.0f}, 0},
    };
    for (int i = 0; i < kOverlayLayers; ++i)
        layers[i] = table[i];
}

}  // namespace

CDemo::CDemo()
    : running(true), time(0), dotsIndex(0), lastDotsChoice(0)
{
    CTextureManager *textures = CEngine::instance()->textureManager;
    dirtTexture = textures->load("data/gfx/dirt.png");
    dirtTexture1 = textures->load("data/gfx/dirt_1.png");
    dirtTexture2 = textures->load("data/gfx/dirt_2.png");
    overlayTexture = textures->load("data/gfx/overlay2.png");
    dotsTextures[0] = textures->load("data/gfx/overlay_dots_1.png");
    dotsTextures[1] = textures->load("data/gfx/overlay_dots_2.png");
    dotsTextures[2] = textures->load("data/gfx/overlay_dots_3.png");
    OverlayLayer layers[kOverlayLayers];
    const GLuint fixed[4] = {overlayTexture, dirtTexture1, dirtTexture2, dirtTexture};
    overlayLayers(fixed, dotsTextures[0], 0, 0.0f, 0.0f, layers);
    CEngine::instance()->prepareOverlays(layers, dotsTextures, kDotsLayers);
}

CDemo::~CDemo()
{
    for (CTrack *track : tracks)
        delete track;
}

void CDemo::addScene(const std::string &name, CScene *scene)
{
    scene->setName(name);
    scenes.push_back(scene);
}

void CDemo::addTrack(const std::string &name)
{
    tracks.push_back(new CTrack(name));
}

void CDemo::addEffectNode(const std::string &sceneName, const std::string &trackName,
                          int startMs, int durationMs)
{
    // Two scenes of the same name put two nodes on the one track, as the inner break ends only the
    // track search. A name that matches nothing adds nothing.
    for (CScene *scene : scenes) {
        if (scene->getName() != sceneName)
            continue;
        for (CTrack *track : tracks) {
            if (track->getName() == trackName) {
                track->addNode(new CEffectNode(startMs, durationMs, scene));
                break;
            }
        }
    }
}

void CDemo::frame(int deltaMs)
{
    CEngine *engine = CEngine::instance();
    // The time moves before anything uses it, so music, nodes and overlays agree on one value.
    // While paused the frame is still drawn, at the time that stands.
    if (running)
        time += deltaMs;
    engine->music->update(time);

    engine->beginFrame();
    for (CTrack *track : tracks)
        if (CEffectNode *node = track->activeNodeAt(time))
            node->draw(time);
    drawOverlays();
}

void CDemo::drawOverlays()
{
    int offset = 0;
    // The comparison is strict: a choice stamped 1000 holds through 1015 and is replaced from 1016
    // on. The random offset lasts for the choosing frame alone, with the layer at -100 to 399 px;
    // a frame that keeps its choice draws it at -100.
    if (time - lastDotsChoice > kDotsInterval) {
        dotsIndex = std::rand() % kDotsLayers;
        lastDotsChoice = time;
        offset = std::rand() % kDotsOffsetRange;
    }
    // The sine takes radians, so green repeats about every 18850 ms and peaks at 0.2 near 4712 ms.
    // For half of each cycle the value is negative, which COverlayComposite treats as a layer not
    // drawn.
    const float greenAlpha = static_cast<float>(kTintAlpha * std::sin(time / kGreenPeriod));
    const float blueAlpha = static_cast<float>(kTintAlpha * std::sin(time / kBluePeriod));
    OverlayLayer layers[kOverlayLayers];
    const GLuint fixed[4] = {overlayTexture, dirtTexture1, dirtTexture2, dirtTexture};
    overlayLayers(fixed, dotsTextures[dotsIndex], offset + kDotsBaseX, greenAlpha, blueAlpha, layers);
    CEngine::instance()->overlays(layers);
}

void CDemo::togglePause()
{
    std::puts("toggle");
    running = !running;
    CMusic *music = CEngine::instance()->music;
    // The timeline keeps the position across a pause, so a seek made meanwhile takes effect in the
    // music here.
    if (running)
        music->play(time);
    else
        music->stop();
}

void CDemo::seek(int deltaMs)
{
    time += deltaMs;
    // Going back 5000 ms from 3000 gives -2000, which becomes 0.
    if (time < 0)
        time = 0;
    if (running)
        CEngine::instance()->music->setTime(time);
}

void CDemo::jumpTo(int timeMs, int lastFrameMs)
{
    time = timeMs < 0 ? 0 : timeMs;
    // A choice stamped after the new time would hold the dot layer still until the timeline passed it again.
    if (lastDotsChoice > lastFrameMs)
        lastDotsChoice = lastFrameMs < 0 ? 0 : lastFrameMs;
    CMusic *music = CEngine::instance()->music;
    music->placeBeatClock(lastFrameMs);
    if (running)
        music->setTime(time);
}

void CDemo::imagesReloaded()
{
    OverlayLayer layers[kOverlayLayers];
    // The texture ids are still those the constructor loaded, so the new images must have been
    // uploaded under the same ids.
    const GLuint fixed[4] = {overlayTexture, dirtTexture1, dirtTexture2, dirtTexture};
    overlayLayers(fixed, dotsTextures[0], 0, 0.0f, 0.0f, layers);
    CEngine::instance()->prepareOverlaysAgain(layers, dotsTextures, kDotsLayers);
    for (CScene *scene : scenes)
        scene->imagesReloaded();
}
