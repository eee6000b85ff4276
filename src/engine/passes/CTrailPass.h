#pragma once

#include <GL/gl.h>

#include <vector>

class CRenderArea;
class CFrameCopy;

// The trail: each frame starts cleared, with the trail texture holding that cleared frame; each scene
// pass ends with frame := 0.9 trail + 0.9 scene (each product rounded to 8 bits, the sum saturated) and
// trail := frame. The fast version keeps what it knows of the trail between the steps of a frame: a
// trail that is the black clear colour is not copied, and a mix over a black trail is left pending until
// the next pass of the frame, which either takes it into its own arithmetic or has it drawn first.
class CTrailPass
{
public:
    // trailTexture carries the frame from pass to pass, sceneTexture takes each scene's picture before the mix;
    // both at the render size, made by the caller.
    CTrailPass(const CRenderArea &area, CFrameCopy &frameCopy, GLuint trailTexture, GLuint sceneTexture);
    CTrailPass(const CTrailPass &) = delete;
    CTrailPass &operator=(const CTrailPass &) = delete;

    // Frame start: colour and depth cleared, trail := the cleared frame. Leaves texturing on and the
    // trail texture bound.
    void beginFrameReference();
    void beginFrameFast();

    // Scene pass end (the scene has drawn): the mix. Leaves blending off with (GL_SRC_ALPHA, GL_ONE),
    // texturing and generation on, the trail texture bound, colour (1, 1, 1, 0.9), depth test and
    // lighting on, modelview identity.
    void endSceneReference();
    void endSceneFast();

    GLuint texture() const { return trailTexture; }

    // True when a scene pass of this frame has ended: the trail texture holds the frame (before the fade).
    bool holdsFrame() const { return frameInTrail; }
    // A mix left pending is drawn now: before anything draws over the frame it left.
    void finishPending();
    // True when a mix is pending: the trail texture holds the unmixed frame, which the frame buffer
    // also still holds, and the mix would multiply both by pendingLevel() / 255.
    bool pending() const { return mixPending; }
    int pendingLevel() const;
    // The caller took the pending mix into its own picture of the frame.
    void takePending() { mixPending = false; }

    // The black render area kept for a stale trail, at the render size (call after it changed; allocates).
    void resize();

private:
    // Scales the frame in place by 0.9 as the blend rounds it, or leaves that pending.
    void mixOverBlack(bool defer);

    const CRenderArea &area;
    CFrameCopy &frameCopy;    // the fast version's copies of the frame
    const GLuint trailTexture;
    const GLuint sceneTexture;
    bool trailBlack = false;  // the trail texture's pixels are stale and stand for black
    bool mixPending = false;  // the trail texture holds the frame before its black-trail mix
    bool frameInTrail = false;  // a scene pass of this frame copied the frame into the trail texture
    std::vector<unsigned char> zeros;  // one black render area, to make a stale trail black when read
};
