#include "SceneFrames.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "demo/CMusic.h"
#include "engine/CEngine.h"
#include "scene/CScene.h"

namespace SceneFrames {

namespace {

constexpr int kBlackThreshold = 8;   // 8-bit level below which a pixel counts as black
constexpr int kMaxBeatSteps = 100000;  // beat clock steps before giving up on a beat

// The whole window, RGB, bottom row first.
std::vector<unsigned char> readWindow()
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kWindowWidth) * kWindowHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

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

void drawAt(CScene &scene, int localMs, int timelineMs)
{
    scene.setLocalTime(localMs);
    scene.setGlobalTime(timelineMs);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.draw();
}

std::string drawCapturingStdout(CScene &scene, int localMs, int timelineMs)
{
    testing::internal::CaptureStdout();
    drawAt(scene, localMs, timelineMs);
    return testing::internal::GetCapturedStdout();
}

Picture measureWindow()
{
    const std::vector<unsigned char> rgb = readWindow();
    Picture picture{0, 0, 0, 0};
    std::set<int> colours;
    for (int y = 0; y < kWindowHeight; ++y) {
        const bool inside = y >= kRenderOffsetY && y < kRenderOffsetY + kRenderHeight;
        for (int x = 0; x < kWindowWidth; ++x) {
            const unsigned char *p = &rgb[(static_cast<size_t>(y) * kWindowWidth + x) * 3];
            const int brightest = std::max({p[0], p[1], p[2]});
            if (!inside) {
                picture.letterboxMax = std::max(picture.letterboxMax, brightest);
                continue;
            }
            if (brightest > kBlackThreshold)
                ++picture.litPixels;
            picture.sum += p[0] + p[1] + p[2];
            colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
    }
    picture.distinctColours = static_cast<int>(colours.size());
    return picture;
}

}  // namespace SceneFrames
