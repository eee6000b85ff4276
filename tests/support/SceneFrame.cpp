/*
 * Draws single frames of a scene through the shared engine and reduces the window to brightness
 * figures. render() moves the engine clock by a step and sets the scene's own times independently
 * of it; measure() then reads the back buffer, so it has to follow the frame it is meant to judge.
 */
#include "support/SceneFrame.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/CEngine.h"
#include "scene/CScene.h"

namespace SceneFrame {

void render(CScene *scene, int localMs, int timelineMs, int engineStepMs)
{
    CEngine *engine = CEngine::instance();
    // The step adds to the current clock, so successive calls accumulate even when the scene times
    // repeat.
    engine->setTime(engine->getTime() + engineStepMs);
    engine->updateFrameFactor();
    engine->beginFrame();
    scene->setLocalTime(localMs);
    scene->setGlobalTime(timelineMs);
    scene->renderFrame();
    engine->finishFrame();
}

Stats measure()
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kWindowWidth) * kWindowHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());

    Stats stats{0.0, 0.0, 0};
    double sum = 0.0, squares = 0.0;
    for (int y = 0; y < kWindowHeight; ++y) {
        const bool inside = y >= kRenderOffsetY && y < kRenderOffsetY + kRenderHeight;
        for (int x = 0; x < kWindowWidth; ++x) {
            const unsigned char *p = &rgb[(static_cast<size_t>(y) * kWindowWidth + x) * 3];
            if (!inside) {
                // Keeps the brightest single channel outside the render area, so 0 means both
                // strips are fully black.
                stats.letterboxMax = std::max({stats.letterboxMax, int(p[0]), int(p[1]), int(p[2])});
                continue;
            }
            const double luminance = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            sum += luminance;
            squares += luminance * luminance;
        }
    }
    const double count = static_cast<double>(kRenderWidth) * kRenderHeight;
    stats.mean = sum / count;
    // Mean of squares minus squared mean: half the pixels at 0 and half at 100 give sqrt(5000 -
    // 2500) = 50. Rounding can push a flat picture slightly below zero, which sqrt would turn into
    // NaN.
    stats.deviation = std::sqrt(std::max(0.0, squares / count - stats.mean * stats.mean));
    return stats;
}

Stats settleAndMeasure(CScene *scene, int localMs, int timelineMs)
{
    constexpr int kSettleStepMs = 400;  // engine clock per frame
    // The scene times end exactly on the requested ones, while the engine clock gains 3 x 400 ms.
    for (int before : {1000, 500, 0})
        render(scene, localMs - before, timelineMs - before, kSettleStepMs);
    return measure();
}

}  // namespace SceneFrame
