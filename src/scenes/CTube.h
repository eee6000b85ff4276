#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include "engine/CCamera.h"
#include "scene/CScene.h"
#include "scenes/CFigureBatch.h"

// "glowcube": a tumbling figure (ball cluster, knot tube, rippling spheres) in a gridded room or,
// late in the show, in a fogged pillar tunnel; glowed, stepped by beats 2 and 4.
class CTube : public virtual CScene
{
public:
    CTube();
    ~CTube() override;

    // One frame of the scene at the current local and timeline times.
    void draw() override;

    // The look-at of local time t (ms) with the room path's time offset (ms), room or tunnel path.
    static CCamera cameraPath(int t, float timeOffset, bool tunnel);
    // True when the timeline time (ms) shows the tunnel instead of the room.
    static bool isTunnel(int timelineMs);

    // Figures (TubeFigures.cpp); each leaves the modelview matrix as it found it.
    // The mode 0 figure: six patch balls of ballDetail segments.
    void drawBallCluster();
    // A ball of count x count/2 separated patches at centre m, radius in world units, walled to the origin.
    void drawPatchBall(float mx, float my, float mz, double radius, int count);
    // Its n x n/2 patches; litQuads: the quads lit white by the material's emission (which is emission
    // around them) instead of drawn unlit.
    void drawPatches(const CVector3 &m, int n, float r, bool litQuads, const GLfloat emission[4]);
    // The fast form: the whole ball in one lit draw where the picture is the reference's, else drawPatches.
    void drawPatchesFast(const CVector3 &m, int n, float r);
    // A latitude/longitude sphere whose radius ripples with local time, one primitive of type per cell.
    void drawDisplacedSphere(float mx, float my, float mz, double radius, int count, GLenum primitive);
    // The reference's cells, and the fast form: the sphere in one draw where the picture is the reference's.
    void drawSphereCells(const CVector3 &m, int n, float r, GLenum primitive);
    void drawSphereFast(const CVector3 &m, int n, float r, GLenum primitive);
    // Radial ripple (world units) at longitude step a, latitude step b of count steps, at local time.
    float sphereDisplacement(float a, float b, float count) const;
    // A pulsing tube swept along the (p, q) knot, sphere-mapped with iceTexture.
    void drawKnotTube(float p, float q);

    // Draws (glBegin or array draws) the figures made per primitive mode since the last reset.
    int getPrimitiveCount(GLenum mode) const;
    void resetPrimitiveCounts();

    int getFigureMode() const { return figureMode; }
    float getBallDetail() const { return ballDetail; }
    float getCameraTimeOffset() const { return cameraTimeOffset; }
    float getOverlayOpacity() const { return overlayOpacity; }
    const CCamera &getCamera() const { return camera; }

private:
    CTube(const CTube &) = delete;
    CTube &operator=(const CTube &) = delete;

    // Beat 2 or 4: overlay up, camera jump, flash, figure and ball detail steps.
    void beatStep(int t);
    // The pillar tunnel around the camera's path at local time t (ms).
    void drawTunnel(int t);
    // glBegin that counts the primitive.
    void beginPrimitive(GLenum mode);
    // A figure of too few segments or of radius 0 is one point at m: draws it and returns true, else false.
    bool drawnAsPoint(const CVector3 &m, int segments, double radius);
    // The ball's quads (as two triangles each) and walls into patchBatch, in the reference's order; the
    // walls' colour is the material's emission, the quads' white. False where a quad's split can't be told.
    bool fillPatches(const CVector3 &m, int n, float r, const GLfloat emission[4]);
    // batch in one lit draw whose vertex colours are the material's emission; leaves the reference's
    // state (texturing on, lighting off, the material, colour and normal the reference leaves).
    void drawLitBatch(const CFigureBatch &batch, const GLfloat emission[4]);

    GLuint woodTexture;           // outer rippling sphere and wire sphere
    GLuint pillarTexture;         // tunnel pillars
    GLuint gridTexture;           // room cube
    GLuint iceTexture;            // knot tube and inner rippling sphere
    GLuint pillarOverlayTexture;  // tunnel overlay cylinders
    CCamera camera;
    GLUquadricObj *tunnelQuadric; // owned
    float cameraTimeOffset;       // ms added to the room camera's time
    float ballDetail;             // segments of the cluster balls, 2 to 16
    int figureMode;               // 0 ball cluster, 1 knot tube, 2 rippling spheres
    int knotP;                    // first frequency of the knot curve
    int knotQ;                    // second frequency of the knot curve
    float overlayOpacity;         // alpha of the tunnel overlay; 1.3 after a beat step
    int primitiveCounts[GL_POLYGON + 1];  // draws per mode since the last reset
    CFigureBatch patchBatch;      // a cluster ball's vertices, refilled per ball
    CFigureBatch sphereCorners;   // a rippling sphere's corners, each once
    CFigureBatch sphereBatch;     // its cells' corners, four each
};
