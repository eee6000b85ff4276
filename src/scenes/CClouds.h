#pragma once

#include <GL/gl.h>

#include "engine/CCamera.h"
#include "engine/CVector3.h"
#include "engine/CFrameTarget.h"
#include "scene/CScene.h"

constexpr int kCloudParticles = 1024;  // sprites in the cloud
constexpr int kCloudTextImages = 8;    // full-screen text images shown on beat 1

// "partiklar": a turning cloud of cyan sprites with beat-switched text images, radial blur and
// glow before 100 s of show clock, and the logo from 176 s on.
class CClouds : public virtual CScene
{
public:
    CClouds();
    ~CClouds() override;

    // One frame of the scene at the current local time and show clock.
    void draw() override;
    // Measures the logo's lit area again.
    void imagesReloaded() override;

    // The look-at of local time t (ms) shifted by the path's time offset (ms).
    static CCamera cameraPath(int t, float timeOffset);

    // Slot of textImages that the frame shows, or -1 for none (before the first switch, after the eighth).
    int shownImageSlot() const;

    int getImageIndex() const { return imageIndex; }
    float getImageAlpha() const { return imageAlpha; }
    float getCameraTimeOffset() const { return cameraTimeOffset; }
    const CCamera &getCamera() const { return camera; }
    const CVector3 &getParticle(int i) const { return particles[i]; }

private:
    CClouds(const CClouds &) = delete;
    CClouds &operator=(const CClouds &) = delete;

    // The sprites, each a camera-facing square, added onto the frame.
    void drawParticles();

    GLuint particleTexture;             // one sprite
    GLuint logoTexture;                 // closing logo
    ScreenRect logoArea;                // where the logo is not black
    GLuint textImages[kCloudTextImages];
    int imageIndex;                     // switches so far minus one; -1 before the first
    CCamera camera;
    float cameraTimeOffset;             // ms added to the camera's time
    float imageAlpha;                   // of the shown text image; 1 at a switch, then fading
    CVector3 particles[kCloudParticles];  // world units, fixed at construction
};
