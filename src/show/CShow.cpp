/*
 * Builds the show's objects and moves them on a frame at a time. Image decoding is started before
 * the engine is fetched, and is ended only after the scenes are registered, any script is loaded
 * and the warmup has run a last time.
 */
#include "show/CShow.h"

#include "audio/CMusic.h"
#include "demo/CDemo.h"
#include "engine/CDataFolder.h"
#include "engine/CEngine.h"
#include "engine/CStartupWarmup.h"
#include "engine/CTextureManager.h"
#include "show/ShowScenes.h"

namespace {

// The engine, its image cache fed by worker threads that decode the show's images while the scenes are built.
CEngine *startEngine()
{
    const RenderSize size = CFrameTarget::showRenderSize();
    CTextureManager::preload(ShowPaths::kImageFolder, static_cast<float>(size.height) / kRenderHeight);
    return CEngine::instance();
}

}  // namespace

CShow::CShow(Music music, const char *scriptPath) : engine(startEngine()), demo(nullptr)
{
    const RenderSize size = CFrameTarget::showRenderSize();
    engine->initGL(size.width, size.height, size.height / 4);
    CStartupWarmup warmup(engine);
    demo = new CDemo();
    // The follow mode is chosen before the track is opened below.
    if (music == Music::FollowsTimeline)
        engine->music->followTimeline();
    if (music != Music::Silent)
        engine->music->open(CDataFolder::resolve(ShowPaths::kMusic).c_str());
    registerShowScenes(demo, &warmup);
    if (scriptPath && *scriptPath)
        demo->loadScript(CDataFolder::resolve(scriptPath).c_str());
    // registerShowScenes has already run this warmup once, after the first scene; this second run
    // comes when all five exist.
    warmup.run();
    CTextureManager::endPreload();
}

// Static, so the engine comes from the singleton and not from the member.
void CShow::step(CDemo *timeline, int engineMs, int deltaMs)
{
    CEngine *engine = CEngine::instance();
    engine->setTime(engineMs);
    engine->updateFrameFactor();
    timeline->frame(deltaMs);
    engine->gentleFrame();
}

void CShow::setClock(int engineMs)
{
    engine->setTime(engineMs);
    engine->updateFrameFactor();
}
