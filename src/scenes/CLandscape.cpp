#include "scenes/CLandscape.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/CMusic.h"
#include "engine/CCamera.h"
#include "engine/CEngine.h"
#include "engine/CTextRenderer.h"
#include "engine/CTextureManager.h"
#include "scenes/CameraSprite.h"
#include "scenes/HeightMapFile.h"
#include "scenes/SineWave.h"

namespace {

constexpr const char *kParticlePath = "data/gfx/particle2.png";
constexpr const char *kIcePath = "data/gfx/iceTex.png";
constexpr const char *kHeightMapPath = "data/gfx/heightMap.bmp";  // under ShowPaths::kImageFolder

constexpr float kGreyRange = 255.0f;    // grey = 1 - stored height / this
constexpr float kTerrainTexSpan = 256.0f;  // vertices per texture repeat
constexpr float kTerrainShiftX = -512.0f;  // world units
constexpr float kTerrainShiftZ = 512.0f;   // world units
constexpr float kParticleShift = -256.0f;  // world units, on x and z

// Camera sweep, world units over ms; the eye and centre z terms run on local time plus the cut offset.
constexpr SineWave kEyeX{110.0, 2000.0, -0.2, 0.0};
constexpr SineWave kEyeY{30.0, 4000.0, 0.0, 150.0};
constexpr SineWave kEyeZ{140.0, 3000.0, -0.3, 0.0};
constexpr SineWave kCentreX{100.0, 3000.0, 0.0, 5.0};  // local time only
constexpr float kCentreY = 100.0f;
constexpr SineWave kCentreZ{250.0, 3000.0, 0.0, 0.0};
constexpr SineWave kUpY{0.1, 3000.0, 0.0, 0.9};  // local time only; up is not normalised
constexpr SineWave kUpZ{0.1, 5000.0, 0.0, 0.0};  // local time only

constexpr float kLetterFov = 75.0f;     // degrees
constexpr int kLetterMarginPx = 2;      // px around the letters' screen box, against rasterisation rounding
constexpr float kSkyFov = 55.0f;        // degrees
constexpr float kGroundFov = 85.0f;     // degrees
constexpr float kFogDensity = 0.01f;

constexpr double kParticleFall = 0.1;      // units per frame-factor unit, times the speed
constexpr SineWave kSwayX{1.5, 500.0, 0.0, 0.0};  // units per drawn frame, the same for every particle
constexpr SineWave kSwayZ{1.0, 800.0, 0.0, 0.0};  // units per drawn frame, phase = the particle's speed
constexpr float kParticleTop = 256.0f;     // world units, where a particle that fell through restarts
constexpr float kParticleHalf = 3.3f;      // world units, half a sprite's side
constexpr float kParticleGrey = 250.0f / 255.0f;
constexpr int kParticleSpreadXZ = 512;     // world units
constexpr int kParticleSpreadY = 256;      // world units
constexpr int kSpeedSteps = 50;
constexpr float kSpeedStep = 30.0f;        // speed = 1 + (0..49) / this

constexpr int kPulseBand = 6;              // spectrum band that brightens the picture
constexpr float kPulseGain = 4.0f;         // alpha per band level
constexpr int kPulseRepeats = 2;

// Flash events: at a local time (ms), cut the camera to another stretch of its path (ms).
struct CameraCut
{
    int timeMs;
    float offsetMs;
};
constexpr CameraCut kCameraCuts[] = {{8000, 8000.0f}, {16000, -5000.0f}, {24000, 7000.0f}, {32000, 13000.0f}};

struct Credit
{
    const char *text;
    int startMs;
    int durationMs;
    float x, y;  // text units; -3.5 is the line below
};
constexpr Credit kCredits[] = {
    {"plenk", 8000, 4000, 0.0f, 0.0f},
    {"tobbranfelskugorn", 16000, 4000, 0.0f, 0.0f},
    {"demo division", 16000, 4000, 0.0f, -3.5f},
    {"present", 24000, 5000, 0.0f, 0.0f},
    {"a second attempt", 32000, 5000, 0.0f, 0.0f},
    {"called \"zorv\"", 32000, 5000, 0.0f, -3.5f},
};

}  // namespace

CLandscape::CLandscape()
    : particleTexture(0), iceTexture(0), textLayerTexture(0), cameraTimeOffset(0.0f), camera(nullptr),
      sprites(kParticleCount)
{
    CEngine *engine = CEngine::instance();
    particleTexture = engine->textureManager->load(kParticlePath);
    iceTexture = engine->textureManager->load(kIcePath);

    textLayerTexture = engine->createAreaTexture();

    camera = new CCamera();
    camera->set(0, 50, -128, 0, 0, 0, 0, 1, 0);
    textRenderer = new CTextRenderer();
    engine->createRenderTargets();

    for (const Credit &credit : kCredits)
        addText(credit.text, credit.startMs, credit.durationMs, credit.x, credit.y);

    cameraTimeOffset = 0.0f;
    loadHeightMap();
    terrainMesh.build(heightField, kGreyRange, kTerrainTexSpan);

    // The landscape is built first, so these are the first draws of the show's rand() sequence.
    for (Particle &particle : particles) {
        const float x = static_cast<float>(std::rand() % kParticleSpreadXZ);
        const float y = static_cast<float>(std::rand() % kParticleSpreadY);
        const float z = static_cast<float>(std::rand() % kParticleSpreadXZ);
        particle.position = CVector3(x, y, z);
        particle.speed = static_cast<float>(std::rand() % kSpeedSteps) / kSpeedStep + 1.0f;
    }

    for (const CameraCut &cut : kCameraCuts)
        addFlash(&cameraTimeOffset, cut.offsetMs, cut.timeMs, true);
}

CLandscape::~CLandscape()
{
    delete textRenderer;
    textRenderer = nullptr;
    delete camera;
}

void CLandscape::cameraAt(int t, float offset, CCamera *cam)
{
    const double shifted = static_cast<double>(t + offset);
    cam->set(static_cast<float>(kEyeX.at(shifted)), static_cast<float>(kEyeY.at(shifted)),
             static_cast<float>(kEyeZ.at(shifted)),
             static_cast<float>(kCentreX.at(t)), kCentreY, static_cast<float>(kCentreZ.at(shifted)),
             0.0f, static_cast<float>(kUpY.at(t)), static_cast<float>(kUpZ.at(t)));
}

void CLandscape::updateParticle(Particle &particle, int t, float frameFactor)
{
    CVector3 &p = particle.position;
    if (frameFactor > 0.0f)
        p.y = static_cast<float>(p.y - frameFactor * kParticleFall * particle.speed);
    p.x = static_cast<float>(p.x + kSwayX.at(t));
    p.z = static_cast<float>(p.z + kSwayZ.at(t, particle.speed));
    if (p.y < 0.0f)
        p.y = kParticleTop;
}

bool CLandscape::readHeightMap(const char *path, HeightField &field)
{
    return HeightMapFile::read(path, field);
}

void CLandscape::loadHeightMap()
{
    readHeightMap(kHeightMapPath, heightField);
}

void CLandscape::draw()
{
    CEngine *engine = CEngine::instance();
    const int t = getLocalTime();

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);

    cameraAt(t, cameraTimeOffset, camera);
    camera->apply();

    // The letters stand in eye space, wrapped in the ice texture by the renderer's sphere mapping.
    glPushMatrix();
    engine->setFieldOfView(kLetterFov);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, iceTexture);
    drawTexts();
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();

    // Glow the letters alone, keep them as a layer and start the landscape on a clean frame. Outside the
    // letters' reach the frame holds the black it was cleared to.
    const ScreenRect lettersArea = getLettersReach().pixels(engine->getWidth(), engine->getHeight(), kLetterMarginPx);
    engine->glow(&lettersArea);
    glEnable(GL_DEPTH_TEST);
    // Without letters the glowing layer is the black clear colour: nothing to keep or to add.
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const bool blackClear = clear[0] <= 0.0f && clear[1] <= 0.0f && clear[2] <= 0.0f;
    const bool blackLayer = getLettersDrawn() == 0 && blackClear;
    // Beyond the glow's reach the layer holds that black clear colour, which adding leaves as it is.
    const ScreenRect layerLit = engine->glowLit(lettersArea);
    engine->keepLayer(textLayerTexture, blackLayer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glLoadIdentity();
    camera->apply();
    glColor3f(0.0f, 0.0f, 0.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    engine->setFieldOfView(kSkyFov);
    engine->drawSkySphere();
    engine->setFieldOfView(kGroundFov);
    engine->setFog(0.0f, 0.0f, 0.0f, kFogDensity);

    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, iceTexture);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glPushMatrix();
    glTranslatef(kTerrainShiftX, 0.0f, kTerrainShiftZ);
    drawTerrain();
    glPopMatrix();

    drawParticles(t);

    engine->addFrameRepeated(kPulseRepeats, kPulseGain * engine->music->getBand(kPulseBand));

    // The letter layer is added at full strength.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_ONE, GL_ONE);
    engine->addLayer(textLayerTexture, LayerHint{blackLayer, blackClear ? &layerLit : nullptr});

    runFlashes();
}

void CLandscape::drawTerrain()
{
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glScalef(1.0f, HeightMapFile::kHeightStore, 1.0f);
    // The fast form draws the same triangles from chunked buffers, where the driver could make them.
    CEngine::instance()->drawShape([&] { drawTerrainStrips(); },
                                   [&] { terrainMesh.valid() ? terrainMesh.draw() : drawTerrainStrips(); });
}

void CLandscape::drawTerrainStrips()
{
    for (int j = 0; j < kGridSize - 1; ++j) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i < kGridSize - 1; ++i) {
            const int corners[4][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
            for (const auto &corner : corners) {
                const float *v = heightField[corner[0]][corner[1]];
                const float grey = 1.0f - v[1] / kGreyRange;
                glColor3f(grey, grey, grey);
                glTexCoord2f(corner[0] / kTerrainTexSpan, corner[1] / kTerrainTexSpan);
                glVertex3fv(v);
            }
        }
        glEnd();
    }
}

void CLandscape::drawParticles(int t)
{
    const float frameFactor = CEngine::instance()->getFrameFactor();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, particleTexture);
    glColor4f(kParticleGrey, kParticleGrey, kParticleGrey, 1.0f);
    glPushMatrix();
    glTranslatef(kParticleShift, 0.0f, kParticleShift);
    // The fast form moves the same particles and draws their sprites in few draws, in the same order.
    CEngine::instance()->drawShape(
        [&] {
            for (Particle &particle : particles) {
                updateParticle(particle, t, frameFactor);
                glPushMatrix();
                glDepthMask(GL_FALSE);
                drawCameraSprite(particle.position, kParticleHalf);
                glDepthMask(GL_TRUE);
                glPopMatrix();
            }
        },
        [&] {
            glDepthMask(GL_FALSE);
            sprites.begin(kParticleHalf);
            for (Particle &particle : particles) {
                updateParticle(particle, t, frameFactor);
                sprites.add(particle.position);
            }
            sprites.end();
            glDepthMask(GL_TRUE);
        });
    glPopMatrix();
}
