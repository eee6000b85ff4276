#include "scenes/CTube.h"

#include <cmath>
#include <cstdio>

#include "audio/CMusic.h"
#include "engine/CEngine.h"
#include "engine/CTextRenderer.h"
#include "engine/CTextureManager.h"
#include "scenes/SineWave.h"

namespace {

constexpr int kTunnelAfter = 99000;      // ms of timeline time; later frames show the tunnel
constexpr int kFlashUntil = 99999;       // ms of timeline time; the beat flash is drawn up to here
constexpr float kStartEyeZ = -70.0f;     // world units; the draw recomputes the camera every frame
constexpr float kFieldOfView = 75.0f;    // degrees, the scene's lens
constexpr float kRestFieldOfView = 65.0f;  // degrees, left for whoever draws next

// Beat step (beats 2 and 4).
constexpr float kOverlayPeak = 1.3f;     // overlay alpha right after a step
constexpr float kCameraJump = 6000.0f;   // ms added to the room camera's time
constexpr int kKnotAfter = 16000;        // ms of local time; a later step shows the knot tube
constexpr int kSpheresAfter = 24000;     // ms of local time; a later step shows the spheres
constexpr float kDetailStep = 2.0f;      // ball segments added per step
constexpr float kDetailLimit = 15.0f;    // no more steps from here on
constexpr float kInitialDetail = 2.0f;   // ball segments at construction: a point per ball
constexpr int kKnotP = 3;
constexpr int kKnotQ = 5;

// Room camera path in world units; all but the centre's height run on local time plus the offset.
constexpr SineWave kRoomEyeX{55.0, 2000.0, 0.0, 0.0};
constexpr SineWave kRoomEyeY{35.0, 1000.0, 0.0, 0.0};
constexpr SineWave kRoomEyeZA{10.0, 1000.0, 0.0, -35.0};
constexpr SineWave kRoomEyeZB{10.0, 3200.0, 0.0, 0.0};
constexpr SineWave kRoomEyeZC{15.0, 500.0, 0.0, 0.0};  // taken away
constexpr SineWave kRoomCentreX{5.0, 800.0, 0.0, 0.0};
constexpr SineWave kRoomCentreY{5.0, 700.0, 0.0, 0.0};  // local time only
constexpr SineWave kRoomCentreZ{5.0, 500.0, 0.0, 0.0};

// Tunnel camera path on local time, world units; the centre advances along +z.
constexpr float kTunnelSpeed = 0.1f;     // world units per ms
constexpr SineWave kTunnelEyeX{27.0, 3000.0, 0.0, 0.0};
constexpr SineWave kTunnelEyeY{35.0, 2200.0, 0.0, 0.0};
constexpr SineWave kTunnelEyeZ{85.0, 2000.0, 0.0, 45.0};  // plus the centre's advance

// Tumbling of the figure, the room and the tunnel, degrees.
constexpr SineWave kSpin{720.0, 12000.0, 0.0, 0.0};  // about y; the tunnel's roll about z
constexpr SineWave kTilt{920.0, 18000.0, 0.0, 0.0};  // about x
constexpr SineWave kRoll{920.0, 25000.0, 0.0, 0.0};  // the room about z

// Knot tube figure.
constexpr float kKnotGrey = 0.4f;
constexpr float kKnotAlpha = 0.8f;
constexpr float kKnotScale = 0.35f;

// Rippling spheres figure: radii in world units, segments per turn.
constexpr float kSphereAlpha = 0.3f;
constexpr double kInnerSphereRadius = 15.0;
constexpr double kOuterSphereRadius = 18.0;
constexpr float kWireSphereRadius = 18.3f;
constexpr int kSolidSphereSegments = 38;
constexpr int kWireSphereSegments = 58;

// Vertices of a cluster ball at full detail (16): 8 bands of 17 patches, two triangles and four walls each.
constexpr size_t kClusterBatchVertices = 8 * 17 * 18;
// The wire sphere's corners (60 longitude by 30 latitude steps) and cells (29 bands of 59, 4 corners each).
constexpr size_t kSphereCornerVertices = 60 * 30;
constexpr size_t kSphereCells = 29 * 59;

constexpr float kRoomSize = 80.0f;       // world units, half the cube's side

// Tunnel: 40 segments of pillar tube with a tinted overlay just inside.
constexpr float kTunnelFogDensity = 0.007f;
constexpr float kTunnelStart = -230.0f;  // world units along z before the first segment's step
constexpr int kTunnelSegments = 40;
constexpr float kSegmentLength = 100.0f; // world units
constexpr double kPillarRadius = 60.0;   // world units
constexpr double kOverlayRadius = 59.9;  // world units
constexpr int kPillarSlices = 30;
constexpr int kPillarStacks = 1;
constexpr float kOverlayFade = 0.06f;    // overlay alpha lost per frame-factor unit
constexpr float kOverlayRed = 1.0f, kOverlayGreen = 1.0f, kOverlayBlue = 0.5f;

// Pillar tint of the surroundings (the room cube is drawn with it).
constexpr float kTintRed = 0.2f, kTintGreen = 0.8f, kTintBlue = 0.9f;

}  // namespace

CTube::CTube()
    : woodTexture(0),
      pillarTexture(0),
      gridTexture(0),
      iceTexture(0),
      pillarOverlayTexture(0),
      camera(),
      tunnelQuadric(nullptr),
      cameraTimeOffset(0.0f),
      ballDetail(kInitialDetail),
      figureMode(0),
      knotP(kKnotP),
      knotQ(kKnotQ),
      overlayOpacity(0.0f),
      primitiveCounts(),
      patchBatch(kClusterBatchVertices),
      sphereCorners(kSphereCornerVertices),
      sphereBatch(4 * kSphereCells)
{
    CTextureManager *textures = CEngine::instance()->textureManager;
    woodTexture = textures->load("data/gfx/woodTex.png");
    gridTexture = textures->load("data/gfx/grid.png");
    iceTexture = textures->load("data/gfx/iceTex.png");
    pillarTexture = textures->load("data/gfx/pilar.png");
    pillarOverlayTexture = textures->load("data/gfx/pilaroverlay.png");
    camera.set(0, 0, kStartEyeZ, 0, 0, 0, 0, 1, 0);
    textRenderer = new CTextRenderer();
    CEngine::instance()->createRenderTargets();
    tunnelQuadric = gluNewQuadric();
    gluQuadricNormals(tunnelQuadric, GLU_SMOOTH);
    gluQuadricTexture(tunnelQuadric, GL_TRUE);
    gluQuadricOrientation(tunnelQuadric, GLU_OUTSIDE);
}

CTube::~CTube()
{
    delete textRenderer;
    textRenderer = nullptr;
    gluDeleteQuadric(tunnelQuadric);
    tunnelQuadric = nullptr;
}

bool CTube::isTunnel(int timelineMs) { return timelineMs > kTunnelAfter; }

CCamera CTube::cameraPath(int t, float timeOffset, bool tunnel)
{
    CCamera path;
    if (tunnel) {
        const float d = std::fabs(kTunnelSpeed * static_cast<float>(t));
        path.set(static_cast<float>(kTunnelEyeX.at(t)), static_cast<float>(kTunnelEyeY.at(t)),
                 static_cast<float>(kTunnelEyeZ.at(t) + d), 0, 0, d, 0, 1, 0);
        return path;
    }
    const float shifted = static_cast<float>(t) + timeOffset;
    path.set(static_cast<float>(kRoomEyeX.at(shifted)), static_cast<float>(kRoomEyeY.at(shifted)),
             static_cast<float>(kRoomEyeZA.at(shifted) + kRoomEyeZB.at(shifted) - kRoomEyeZC.at(shifted)),
             static_cast<float>(kRoomCentreX.at(shifted)), static_cast<float>(kRoomCentreY.at(t)),
             static_cast<float>(kRoomCentreZ.at(shifted)), 0, 1, 0);
    return path;
}

void CTube::beatStep(int t)
{
    overlayOpacity = kOverlayPeak;
    cameraTimeOffset = cameraTimeOffset + kCameraJump;
    startFlash();
    if (figureMode == 0 && t > kKnotAfter)
        figureMode = 1;
    if (figureMode == 1 && t > kSpheresAfter)
        figureMode = 2;
    if (ballDetail < kDetailLimit)
        ballDetail = ballDetail + kDetailStep;
}

void CTube::draw()
{
    CEngine *engine = CEngine::instance();
    const int t = getLocalTime();

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    const bool tunnel = isTunnel(getGlobalTime());
    if (tunnel)
        cameraTimeOffset = 0.0f;
    const CCamera path = cameraPath(t, cameraTimeOffset, tunnel);
    camera.set(path.eye.x, path.eye.y, path.eye.z, path.centre.x, path.centre.y, path.centre.z,
               path.up.x, path.up.y, path.up.z);
    camera.apply();

    const int beat = engine->music->getBeat();
    if (beat == 2 || beat == 4)
        beatStep(t);

    engine->setFieldOfView(kFieldOfView);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);

    const float spinY = static_cast<float>(kSpin.at(t));
    const float spinX = static_cast<float>(kTilt.at(t));
    glPushMatrix();
    if (tunnel)
        glTranslatef(0, 0, path.centre.z);
    glRotatef(spinY, 0, 1, 0);
    glRotatef(spinX, 1, 0, 0);
    if (figureMode == 0) {
        drawBallCluster();
    } else if (figureMode == 1) {
        glDepthMask(GL_FALSE);
        glColor4f(kKnotGrey, kKnotGrey, kKnotGrey, kKnotAlpha);
        glScalef(kKnotScale, kKnotScale, kKnotScale);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawKnotTube(static_cast<float>(knotP), static_cast<float>(knotQ));
        glDepthMask(GL_TRUE);
    } else {
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 1, 1, kSphereAlpha);
        glBindTexture(GL_TEXTURE_2D, iceTexture);
        drawDisplacedSphere(0, 0, 0, kInnerSphereRadius, kSolidSphereSegments, GL_QUADS);
        glColor4f(1, 1, 1, kSphereAlpha);
        glBindTexture(GL_TEXTURE_2D, woodTexture);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawDisplacedSphere(0, 0, 0, kOuterSphereRadius, kSolidSphereSegments, GL_QUADS);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        drawDisplacedSphere(0, 0, 0, kWireSphereRadius, kWireSphereSegments, GL_LINE_STRIP);
    }
    glPopMatrix();

    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, pillarTexture);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glColor4f(kTintRed, kTintGreen, kTintBlue, 1);
    if (tunnel) {
        drawTunnel(t);
    } else {
        glRotatef(spinY, 0, 1, 0);
        glRotatef(spinX, 1, 0, 0);
        glRotatef(static_cast<float>(kRoll.at(t)), 0, 0, 1);
        glPushMatrix();
        glScalef(kRoomSize, kRoomSize, kRoomSize);
        glBindTexture(GL_TEXTURE_2D, gridTexture);
        engine->drawCube();
        glPopMatrix();
    }

    engine->glow();

    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    engine->setFieldOfView(kRestFieldOfView);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    if (getGlobalTime() <= kFlashUntil)
        drawFlash();
}

void CTube::drawTunnel(int t)
{
    CEngine *engine = CEngine::instance();
    glPushMatrix();
    engine->setFog(0, 0, 0, kTunnelFogDensity);
    glTranslatef(0, 0, kTunnelStart);
    glEnable(GL_DEPTH_TEST);
    glRotatef(static_cast<float>(kSpin.at(t)), 0, 0, 1);
    overlayOpacity = overlayOpacity - kOverlayFade * engine->getFrameFactor();
    std::printf("opacity: %f\n", overlayOpacity);
    for (int i = 0; i < kTunnelSegments; ++i) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTranslatef(0, 0, kSegmentLength);

        glPushMatrix();
        glColor4f(1, 1, 1, 1);
        glBindTexture(GL_TEXTURE_2D, pillarTexture);
        gluCylinder(tunnelQuadric, kPillarRadius, kPillarRadius, kSegmentLength, kPillarSlices,
                    kPillarStacks);
        glPopMatrix();

        glPushMatrix();
        glBindTexture(GL_TEXTURE_2D, pillarOverlayTexture);
        glColor4f(kOverlayRed, kOverlayGreen, kOverlayBlue, overlayOpacity);
        gluCylinder(tunnelQuadric, kOverlayRadius, kOverlayRadius, kSegmentLength, kPillarSlices,
                    kPillarStacks);
        glPopMatrix();
    }
    glPopMatrix();
}
