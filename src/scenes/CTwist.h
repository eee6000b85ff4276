#pragma once

#include <GL/gl.h>

#include "engine/CVector3.h"
#include "scene/CScene.h"

class CCamera;

// "twist": a title image rising over a cyan particle cloud, then, after a flash at 16 s, a twisted
// column of textured rings beside the closing credits; glowing all through.
class CTwist : public virtual CScene
{
public:
    static constexpr int kParticleCount = 512;
    static constexpr int kRingCount = 120;

    // Title image placement in overlay units (y down), each value truncated toward zero.
    struct TitleRect
    {
        int x, y, width, height;
    };

    // Loads the images, schedules the credits and the phase change, fills the particle cloud, and
    // sets the show-wide sphere-map mode of texture-coordinate generation.
    CTwist();
    ~CTwist() override;

    // One frame: particle cloud, then the figure or the title image, the letters, glow and flashes.
    void draw() override;

    // Sets camera to the gentle vertical sway at local time t (ms).
    static void cameraAt(int t, CCamera *camera);
    // Where the title image lies at local time t (ms); past timeline 95000 ms it pulses with
    // band1Level (0 to 1), which is ignored before.
    static TitleRect titleRectAt(int t, int timelineMs, float band1Level);
    // Point of ring k (k may be -1) at angle step a (degrees) and local time t (ms), figure space.
    static CVector3 ringPoint(int k, int a, int t);

    float getTitlePhase() const { return titlePhase; }
    const CVector3 &getParticle(int i) const { return particles[i]; }

    static constexpr int kSteps = 72;  // quads around a ring strip

    // The corners of rings -1 to kRingCount - 1 at local time t, ring k - 1 at angle step a (5 degrees
    // each) in corners[k][a]: each exactly ringPoint's value, its terms computed once per ring and once per
    // angle step rather than once per corner.
    static void figureCorners(int t, CVector3 corners[kRingCount + 1][kSteps + 1]);

private:
    CTwist(const CTwist &) = delete;
    CTwist &operator=(const CTwist &) = delete;

    // The additive cyan sprites, turning with the local time.
    void drawParticles(int t);
    // The 120 ring strips, textured once around and once along; fast (the fast path) computes each
    // corner once, in bulk, and leaves out the strips wholly outside the view.
    void drawFigure(int t, bool fast);
    // Fills figurePoints and stripOutside for local time t under the matrices in force.
    void placeFigure(int t);

    GLuint iceTexture;       // texture of the figure and the letters
    GLuint particleTexture;  // sprite of one particle
    GLuint titleTexture;     // the tall title strip
    CCamera *camera;         // owned
    float titlePhase;        // 1 in the title phase, 0 once the flash at 16000 ms has fired
    CVector3 particles[kParticleCount];  // world units, fixed at construction

    // The fast path's figure of the last frame.
    CVector3 figurePoints[kRingCount + 1][kSteps + 1];  // ring k - 1 at angle step a
    bool stripOutside[kRingCount];                      // strip i lies wholly beyond one plane of the view
};
