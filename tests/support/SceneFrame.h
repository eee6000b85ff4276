#pragma once

class CScene;

// Draws scenes the way the timeline does and measures the window, for scene tests.
namespace SceneFrame {

// One frame of scene: the engine clock moves on by engineStepMs (frame factor engineStepMs / 10),
// the trail starts black, and the scene's pass runs at the given local and timeline times.
void render(CScene *scene, int localMs, int timelineMs, int engineStepMs = 10);

// Luminance (0 to 255) statistics of the window's back buffer.
struct Stats
{
    double mean;          // over the 1024x512 render area
    double deviation;     // standard deviation over the render area
    int letterboxMax;     // brightest channel of any pixel in the bands above and below it
};
Stats measure();

// Draws scene at three moments 500 ms apart ending at (localMs, timelineMs), 400 ms of engine clock
// each, so a flash fired on the way is over and letters have grown in; then measures the window.
Stats settleAndMeasure(CScene *scene, int localMs, int timelineMs);

}  // namespace SceneFrame
