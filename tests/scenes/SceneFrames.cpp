#include "SceneFrames.h"

#include <gtest/gtest.h>

#include "audio/CMusic.h"
#include "engine/CEngine.h"
#include "support/SceneFrame.h"

namespace SceneFrames {

namespace {

constexpr int kMaxBeatSteps = 100000;  // beat clock steps before giving up on a beat

}  // namespace

void setShowClock(int ms, int stepMs)
{
    CEngine *engine = CEngine::instance();
    engine->setTime(ms - stepMs);
    engine->updateFrameFactor();
    engine->setTime(ms);
    engine->updateFrameFactor();
}

void fireBeat(int beat)
{
    // The beat clock only moves forward, so this clock keeps rising over the test process.
    static int beatClock = 0;
    CMusic *music = CEngine::instance()->music;
    for (int i = 0; i < kMaxBeatSteps; ++i) {
        beatClock += kBeatInterval;
        music->update(beatClock);
        if (music->getBeat() == beat)
            return;
    }
    ADD_FAILURE() << "the beat clock never reached beat " << beat;
}

void clearBeat()
{
    // A time before every beat signals none and leaves the clock where it is.
    CEngine::instance()->music->update(-1);
}

void renderAt(CScene &scene, int localMs, int timelineMs, int showClockMs, int stepMs)
{
    CEngine *engine = CEngine::instance();
    engine->setTime(showClockMs - stepMs);
    engine->updateFrameFactor();
    SceneFrame::render(&scene, localMs, timelineMs, stepMs);
}

std::string renderCapturingStdout(CScene &scene, int localMs, int timelineMs, int showClockMs)
{
    testing::internal::CaptureStdout();
    renderAt(scene, localMs, timelineMs, showClockMs);
    return testing::internal::GetCapturedStdout();
}

}  // namespace SceneFrames
