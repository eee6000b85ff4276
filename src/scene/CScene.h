#pragma once

#include <string>

#include "engine/CClipBox.h"
#include "scene/FlashEvent.h"
#include "scene/TextLetter.h"

class CTextRenderer;

constexpr int kMaxFlashes = 128;  // flash events per scene
constexpr int kMaxLetters = 256;  // letters per scene

// Base of every scene: name, times, lighting, the frame pass and the scene's timed events.
class CScene
{
public:
    CScene();
    virtual ~CScene();

    // The scene's own picture of one frame; empty here.
    virtual void draw();
    // Clears, draws, and adds the picture at 0.9 onto the frame's trail texture (the engine's scene pass).
    virtual void renderFrame();
    // The image cache uploaded changed images into their textures; a scene that measured its images
    // measures them again. Nothing here.
    virtual void imagesReloaded();

    // Light 0 at (1, 1, 1), white specular material; lighting and depth test on.
    void setupLighting();

    int getLocalTime() const { return localTime; }
    void setLocalTime(int ms) { localTime = ms; }
    int getGlobalTime() const { return globalTime; }
    void setGlobalTime(int ms) { globalTime = ms; }
    std::string getName() const { return name; }
    void setName(const std::string &newName) { name = newName; }

    // Schedules writing value into *target once local time passes timeMs; flash draws a white fade.
    void addFlash(float *target, float value, int timeMs, bool flash);
    // Fires due events and draws their flashes; once per frame.
    void runFlashes();
    // Starts the immediate white flash unless one is running.
    void startFlash();
    // Fades and draws the immediate flash; once per frame.
    void drawFlash();
    // Schedules text as letters centred on x, 3.5 units apart, starting 100 ms apart.
    void addText(const char *text, int startMs, int durationMs, float x, float y);
    // Animates and draws every letter in eye space.
    void drawTexts();
    // Letters the last drawTexts drew (0: it left the frame untouched).
    int getLettersDrawn() const { return lettersDrawn; }
    // The screen box that holds every pixel the last drawTexts may have covered.
    const CClipBox &getLettersReach() const { return lettersReach; }

    int getFlashCount() const { return flashCount; }
    int getLetterCount() const { return letterCount; }
    const FlashEvent &getFlash(int i) const { return flashes[i]; }
    const TextLetter &getLetter(int i) const { return letters[i]; }
    float getBeatFlashAlpha() const { return beatFlashAlpha; }
    bool isBeatFlashIdle() const { return beatFlashIdle; }

protected:
    int localTime;               // ms since the drawing node's start
    int globalTime;              // ms of timeline time
    float lightPosition[4];      // light 0, w = 1: a point light
    float specular[4];           // front material
    CTextRenderer *textRenderer; // set and owned by the scene class
    TextLetter letters[kMaxLetters];
    FlashEvent flashes[kMaxFlashes];
    int flashCount;
    int letterCount;
    float beatFlashAlpha;        // strength of the immediate flash
    bool beatFlashIdle;          // no immediate flash running
    std::string name;
    int lettersDrawn = 0;        // letters drawn by the last drawTexts
    CClipBox lettersReach;       // screen box of those letters

private:
    // A white quad over the render area at alpha, alpha-blended.
    void drawWhiteQuad(float alpha);
};
