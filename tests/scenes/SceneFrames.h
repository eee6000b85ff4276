#pragma once

#include <string>

class CScene;

// The frame inputs the tube and cloud scenes read: an absolute show clock, the music's beat.
namespace SceneFrames {

// Show clock at ms, reached from ms - stepMs, so the frame factor is stepMs / 10.
void setShowClock(int ms, int stepMs = 10);
// Steps the music's beat clock until the current frame carries beat (1 to 4).
void fireBeat(int beat);
// Makes the current frame carry no beat.
void clearBeat();
// One frame pass of scene as the timeline draws it, at show clock showClockMs, stepMs after the last.
void renderAt(CScene &scene, int localMs, int timelineMs, int showClockMs, int stepMs = 10);
// renderAt with standard output captured; returns what the frame printed.
std::string renderCapturingStdout(CScene &scene, int localMs, int timelineMs, int showClockMs);

}  // namespace SceneFrames
