#pragma once

#include <string>
#include <vector>

class CScene;

// Sets the inputs a scene reads during one frame (show clock, frame factor, beat, times) and
// measures the picture it leaves in the window.
namespace SceneFrames {

// Show clock at ms, reached from ms - stepMs, so the frame factor is stepMs / 10.
void setShowClock(int ms, int stepMs = 10);
// Steps the music's beat clock until the current frame carries beat (1 to 4).
void fireBeat(int beat);
// Makes the current frame carry no beat.
void clearBeat();
// Sets the scene's local and timeline times and draws it as its frame pass would.
void drawAt(CScene &scene, int localMs, int timelineMs);
// Draws with stdout captured; returns what the frame printed.
std::string drawCapturingStdout(CScene &scene, int localMs, int timelineMs);

// A picture that is neither black nor flat has more lit pixels and at least this many colours.
constexpr int kMinLitPixels = 500;  // about 0.1% of the render area
constexpr int kMinColours = 8;      // at 4 bits per channel

// What the window shows after a frame.
struct Picture
{
    int litPixels;      // render-area pixels with a channel above the black threshold
    int distinctColours;  // in the render area, at 4 bits per channel
    int letterboxMax;   // brightest channel in the 128 rows above and below the render area
    long long sum;      // of all channels over the render area
};
Picture measureWindow();

}  // namespace SceneFrames
