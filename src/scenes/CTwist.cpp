#include "scenes/CTwist.h"

#include <cmath>
#include <cstdlib>

#include "audio/CMusic.h"
#include "engine/CCamera.h"
#include "engine/CEngine.h"
#include "engine/CTextRenderer.h"
#include "engine/CTextureManager.h"
#include "engine/CClipBox.h"
#include "scenes/CameraSprite.h"
#include "scenes/SineWave.h"

namespace {

constexpr const char *kIcePath = "data/gfx/iceTex.png";
constexpr const char *kParticlePath = "data/gfx/particle2.png";
constexpr const char *kTitlePath = "data/gfx/zorv_text.png";

constexpr double kTurn = 3.14521;                    // stands where pi would: a full turn slightly overshoots
constexpr float kDegreeStep = 0.01747338888888889f;  // kTurn / 180, radians per degree
constexpr int kAngleStep = 5;                        // degrees between strip vertices
constexpr int kFullAngle = 360;                      // degrees
constexpr double kRingTurns = 3.0;                   // turns of phase from the bottom ring to the top

// The rings, world units over ms; the phase of ring k is kRingTurns * 2 kTurn * k / kRingCount.
constexpr SineWave kRingSwing{3.0, 2000.0, 0.0, 0.0};     // centre x, ring phase
constexpr SineWave kRingTwist{12.28, 5000.0, 0.0, 0.0};   // radians, plus 0.01 k
constexpr SineWave kRingTwist2{3.14, 8000.0, 0.0, 0.0};   // radians, plus 0.02 k
constexpr double kTwistShift = 0.01;                      // radians per ring
constexpr double kTwist2Shift = 0.02;                     // radians per ring
constexpr SineWave kRingPulse{2.0, 300.0, 0.0, 5.0};      // radius, ring phase
constexpr SineWave kRingBreath{1.0, 800.0, 0.0, 0.0};     // radius taken away, ring phase
constexpr SineWave kLobes4{3.0, 800.0, 0.0, 0.0};         // radius, |.| of 4 lobes around
constexpr SineWave kLobes5{4.0, 1100.0, 0.0, 0.0};        // radius, |.| of 5 lobes around
constexpr double kLobeCount4 = 4.0;
constexpr double kLobeCount5 = 5.0;

constexpr float kCameraDistance = -60.0f;  // world units, eye z
constexpr SineWave kCameraSway{2.0, 2000.0, 0.0, 0.0};  // world units, the centre's y
constexpr float kCloudFov = 35.0f;         // degrees
constexpr float kSceneFov = 75.0f;         // degrees
constexpr float kFogDensity = 0.003f;

constexpr double kCloudSpinZ = 3200.0;     // ms per degree about z
constexpr SineWave kCloudSwing{960.0, 91000.0, 0.0, 0.0};  // degrees about y over ms
constexpr float kParticleHalf = 10.3f;     // world units, half a sprite's side
constexpr float kParticleAlpha = 0.3f;
constexpr int kParticleSpread = 512;       // world units; coordinates run -256..255
constexpr int kParticleCentre = 256;       // world units

constexpr float kFigureShiftX = 60.0f;     // world units, the figure stands left of the credits
constexpr float kFigureShiftY = -60.0f;    // world units
constexpr float kTitleAlpha = 0.8f;

constexpr int kPhaseChangeMs = 16000;      // local time of the flash that ends the title phase
constexpr int kPulseAfterMs = 95000;       // timeline time after which the title pulses
constexpr int kPulseBand = 1;              // spectrum band of the pulse
constexpr double kPulseBase = 40.0;        // overlay units added at band level 0
constexpr double kPulseGrowth = 20.0;      // growth factor at band level 1
constexpr double kTitleX = 410.0;          // overlay units
constexpr double kTitleBottom = 512.0;     // overlay units, the top edge at t = 0
constexpr double kTitleRise = 0.08;        // overlay units per ms
constexpr double kTitleWidth = 202.0;      // overlay units
constexpr double kTitleHeight = 615.0;     // overlay units

constexpr float kCreditX = 9.0f;  // text units, right of the figure
struct Credit
{
    const char *text;
    int startMs;
    int durationMs;
    float y;  // text units; lines are 3 apart
};
constexpr Credit kCredits[] = {
    {"qmz", 17000, 4000, 4.5f},
    {"olvend sprakeri", 18000, 4000, 1.5f},
    {"orin talvek + pq", 19000, 4000, -1.5f},
    {"gl1mr0th", 24000, 4000, 4.5f},
    {"tumbrell", 25000, 4000, 1.5f},
    {"vex kord", 26000, 4000, -1.5f},
    {"code:", 30000, 4000, 4.5f},
    {"kvorpex", 31000, 4000, 1.5f},
    {"music and gfx:", 35000, 4000, -1.5f},
    {"mardupsin", 36000, 4000, -4.5f},
    {": zorv : ", 41000, 9000, 4.5f},
    {"released at", 42000, 9000, 1.5f},
    {"vrk '06", 44000, 9000, -1.5f},
};

}  // namespace

CTwist::CTwist() : iceTexture(0), particleTexture(0), titleTexture(0), camera(nullptr), titlePhase(1.0f)
{
    CEngine *engine = CEngine::instance();
    iceTexture = engine->textureManager->load(kIcePath);
    particleTexture = engine->textureManager->load(kParticlePath);
    titleTexture = engine->textureManager->load(kTitlePath);

    camera = new CCamera();
    camera->set(0, 0, -40, 0, 0, 0, 0, 1, 0);
    textRenderer = new CTextRenderer();
    engine->createRenderTargets();

    for (const Credit &credit : kCredits)
        addText(credit.text, credit.startMs, credit.durationMs, kCreditX, credit.y);

    // Global for the whole show: every pass that switches generation on relies on this mode.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);

    titlePhase = 1.0f;
    addFlash(&titlePhase, 0.0f, kPhaseChangeMs, true);

    for (CVector3 &particle : particles) {
        const float x = static_cast<float>(std::rand() % kParticleSpread - kParticleCentre);
        const float y = static_cast<float>(std::rand() % kParticleSpread - kParticleCentre);
        const float z = static_cast<float>(std::rand() % kParticleSpread - kParticleCentre);
        particle = CVector3(x, y, z);
    }
}

CTwist::~CTwist()
{
    delete textRenderer;
    textRenderer = nullptr;
    delete camera;
}

void CTwist::cameraAt(int t, CCamera *cam)
{
    cam->set(0.0f, 0.0f, kCameraDistance, 0.0f, static_cast<float>(kCameraSway.at(t)), 0.0f, 0.0f, 1.0f, 0.0f);
}

CTwist::TitleRect CTwist::titleRectAt(int t, int timelineMs, float band1Level)
{
    double s = 0.0;  // overlay units the pulse adds to each side
    if (timelineMs > kPulseAfterMs)
        s = kPulseBase * std::pow(kPulseGrowth, static_cast<double>(band1Level));
    return TitleRect{static_cast<int>(kTitleX - s / 2.0), static_cast<int>(kTitleBottom - kTitleRise * t - s / 2.0),
                     static_cast<int>(kTitleWidth + s), static_cast<int>(kTitleHeight + s)};
}

CVector3 CTwist::ringPoint(int k, int a, int t)
{
    const double phase = k * kRingTurns * kTurn * 2 / kRingCount;
    const double centreX = kRingSwing.at(t, phase);
    const double twist = kRingTwist.at(t, kTwistShift * k) + kRingTwist2.at(t, kTwist2Shift * k);
    const double radius = kRingPulse.at(t, phase) - kRingBreath.at(t, phase) +
                          std::fabs(kLobes4.at(t, a * kLobeCount4 * kTurn * 2 / kFullAngle)) +
                          std::fabs(kLobes5.at(t, a * kLobeCount5 * kTurn * 2 / kFullAngle));
    const float theta = a * kDegreeStep;
    return CVector3(static_cast<float>(radius * std::cos(theta + twist) + centreX), static_cast<float>(k),
                    static_cast<float>(radius * std::sin(theta + twist)));
}

void CTwist::draw()
{
    CEngine *engine = CEngine::instance();
    const int t = getLocalTime();

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    cameraAt(t, camera);
    camera->apply();
    engine->setFieldOfView(kCloudFov);
    glColor3f(1.0f, 1.0f, 1.0f);
    engine->setFog(0.0f, 0.0f, 0.0f, kFogDensity);

    drawParticles(t);

    engine->setFieldOfView(kSceneFov);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, iceTexture);
    if (titlePhase == 0.0f)
        glTranslatef(kFigureShiftX, 0.0f, 0.0f);
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, kTitleAlpha);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    if (titlePhase == 0.0f)
        engine->drawShape([&] { drawFigure(t, false); }, [&] { drawFigure(t, true); });
    glDepthMask(GL_TRUE);

    if (titlePhase == 1.0f) {
        const TitleRect rect = titleRectAt(t, getGlobalTime(), engine->music->getBand(kPulseBand));
        engine->drawTexturedRect(rect.x, rect.y, rect.width, rect.height, titleTexture);
    }

    // The renderer switches sphere mapping on: the letters take the texture bound last.
    glPushMatrix();
    engine->setFieldOfView(kSceneFov);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glLoadIdentity();
    drawTexts();
    glPopMatrix();

    engine->glow();
    runFlashes();
}

void CTwist::drawParticles(int t)
{
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, particleTexture);
    glPushMatrix();
    glDepthMask(GL_FALSE);
    glRotatef(static_cast<float>(t / kCloudSpinZ), 0.0f, 0.0f, 1.0f);
    glRotatef(static_cast<float>(kCloudSwing.at(t)), 0.0f, 1.0f, 0.0f);
    for (const CVector3 &particle : particles) {
        glColor4f(0.0f, 1.0f, 1.0f, kParticleAlpha);
        drawCameraSprite(particle, kParticleHalf);
    }
    glDepthMask(GL_TRUE);
    glPopMatrix();
}

void CTwist::drawFigure(int t, bool fast)
{
    glTranslatef(0.0f, kFigureShiftY, 0.0f);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    CEngine::instance()->setLineWidth(1.0f);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glPushMatrix();
    if (fast)
        placeFigure(t);
    for (int i = 0; i < kRingCount; ++i) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        if (fast && stripOutside[i])
            continue;
        glBegin(GL_QUAD_STRIP);
        for (int a = 0; a <= kFullAngle; a += kAngleStep) {
            const float s = static_cast<float>(a) / kFullAngle;
            const CVector3 below = fast ? figurePoints[i][a / kAngleStep] : ringPoint(i - 1, a, t);
            glTexCoord2f(s, static_cast<float>(i - 1) / kRingCount);
            glVertex3f(below.x, below.y, below.z);
            const CVector3 here = fast ? figurePoints[i + 1][a / kAngleStep] : ringPoint(i, a, t);
            glTexCoord2f(s, static_cast<float>(i) / kRingCount);
            glVertex3f(here.x, here.y, here.z);
        }
        glEnd();
    }
    // Strips left out leave the texture coordinates of the reference's last corner current all the same.
    if (fast)
        glTexCoord2f(1.0f, static_cast<float>(kRingCount - 1) / kRingCount);
    glPopMatrix();
}

static_assert(CTwist::kSteps * kAngleStep == kFullAngle, "a strip's quads go once around");

void CTwist::figureCorners(int t, CVector3 corners[kRingCount + 1][kSteps + 1])
{
    // ringPoint's terms that depend on the angle step alone.
    float theta[kSteps + 1];
    double lobes4[kSteps + 1], lobes5[kSteps + 1];
    for (int step = 0; step <= kSteps; ++step) {
        const int a = step * kAngleStep;
        theta[step] = a * kDegreeStep;
        lobes4[step] = std::fabs(kLobes4.at(t, a * kLobeCount4 * kTurn * 2 / kFullAngle));
        lobes5[step] = std::fabs(kLobes5.at(t, a * kLobeCount5 * kTurn * 2 / kFullAngle));
    }
    for (int ring = 0; ring <= kRingCount; ++ring) {
        // The terms that depend on the ring alone; the sums keep ringPoint's order, so the values are its own.
        const int k = ring - 1;
        const double phase = k * kRingTurns * kTurn * 2 / kRingCount;
        const double centreX = kRingSwing.at(t, phase);
        const double twist = kRingTwist.at(t, kTwistShift * k) + kRingTwist2.at(t, kTwist2Shift * k);
        const double ringRadius = kRingPulse.at(t, phase) - kRingBreath.at(t, phase);
        for (int step = 0; step <= kSteps; ++step) {
            const double radius = ringRadius + lobes4[step] + lobes5[step];
            corners[ring][step] = CVector3(static_cast<float>(radius * std::cos(theta[step] + twist) + centreX),
                                           static_cast<float>(k),
                                           static_cast<float>(radius * std::sin(theta[step] + twist)));
        }
    }
}

void CTwist::placeFigure(int t)
{
    figureCorners(t, figurePoints);
    GLfloat mvp[16];
    CClipBox::currentTransform(mvp);
    // Per ring, the planes of the view volume that all its corners lie beyond.
    int ringBeyond[kRingCount + 1];
    for (int k = 0; k <= kRingCount; ++k) {
        ringBeyond[k] = ~0;
        for (int step = 0; step <= kSteps; ++step) {
            const CVector3 &p = figurePoints[k][step];
            float clip[4];
            CClipBox::transform(mvp, p.x, p.y, p.z, clip);
            ringBeyond[k] &= CClipBox::outcode(clip);
        }
    }
    for (int i = 0; i < kRingCount; ++i)
        stripOutside[i] = (ringBeyond[i] & ringBeyond[i + 1]) != 0;
}
