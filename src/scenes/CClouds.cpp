#include "scenes/CClouds.h"

#include <cstdlib>

#include "audio/CMusic.h"
#include "engine/CEngine.h"
#include "engine/CTextRenderer.h"
#include "engine/CTextureManager.h"
#include "scenes/CameraSprite.h"
#include "scenes/SineWave.h"

namespace {

constexpr const char *kTextImagePaths[kCloudTextImages] = {
    "data/gfx/text_if.png",         "data/gfx/text_cutnpace.png",  "data/gfx/text_variables.png",
    "data/gfx/text_algorithms.png", "data/gfx/text_nocomments.png", "data/gfx/text_lowfps.png",
    "data/gfx/text_uglycode.png",   "data/gfx/text_weknow.png",
};

constexpr float kStartEyeY = 10.0f;        // world units; the draw recomputes the camera every frame
constexpr float kStartEyeZ = -180.0f;      // world units
constexpr int kCloudSpan = 1024;           // world units, side of the cube the particles fill
constexpr int kCloudHalfSpan = 512;        // world units

// Image switch on beat 1, within the scene's first seconds and the show's first 100 s.
constexpr int kSwitchBefore = 15000;       // ms of local time
constexpr int kShowPostUntil = 100000;     // ms of show clock; switches, blur, image and glow before it
constexpr float kCameraJump = 2000.0f;     // ms added to the camera's time per switch
constexpr int kLateCameraAfter = 100000;   // ms of local time; later frames use the fixed offset
constexpr float kLateCameraOffset = 15000.0f;  // ms
constexpr float kImageFade = 0.004f;       // image alpha lost per frame-factor unit

constexpr int kLogoAfter = 176000;         // ms of show clock; later frames add the logo
constexpr int kLogoFlashUntil = 176099;    // ms of show clock; the logo's flash starts up to here

// Camera path in world units; all but the centre's height run on local time plus the offset.
constexpr SineWave kEyeX{155.0, 8000.0, 0.0, 0.0};
constexpr SineWave kEyeY{155.0, 3000.0, 0.0, 0.0};
constexpr SineWave kEyeZ{255.0, 5500.0, 0.0, 0.0};
constexpr SineWave kCentreX{20.0, 800.0, 0.0, 0.0};
constexpr SineWave kCentreY{105.0, 7000.0, 0.0, 0.0};  // local time only
constexpr SineWave kCentreZ{255.0, 4000.0, 0.0, 60.0};

constexpr SineWave kFieldOfView{55.0, 5000.0, 0.0, 75.0};  // degrees, breathing between 20 and 130

constexpr float kFogDensity = 0.003f;

// Turning of the cloud, degrees.
constexpr SineWave kTurnX{900.0, 11000.0, 0.0, 0.0};  // on local time plus the offset
constexpr SineWave kTurnY{960.0, 20000.0, 0.0, 0.0};  // local time only

constexpr float kSpriteRed = 0.1f, kSpriteGreen = 0.7f, kSpriteBlue = 0.86f;
constexpr float kSpriteHalfSize = 20.3f;   // world units

}  // namespace

CClouds::CClouds()
    : particleTexture(0),
      logoTexture(0),
      logoArea{0, 0, 0, 0},
      textImages(),
      imageIndex(-1),
      camera(),
      cameraTimeOffset(0.0f),
      imageAlpha(0.0f),
      particles()
{
    CTextureManager *textures = CEngine::instance()->textureManager;
    particleTexture = textures->load("data/gfx/particle2.png");
    logoTexture = textures->load("data/gfx/plenk.png");
    logoArea = CEngine::litArea(logoTexture);
    for (int i = 0; i < kCloudTextImages; ++i)
        textImages[i] = textures->load(kTextImagePaths[i]);
    camera.set(0, kStartEyeY, kStartEyeZ, 0, 0, 0, 0, 1, 0);
    textRenderer = new CTextRenderer();
    CEngine::instance()->createRenderTargets();
    // One shared rand() sequence across the scene constructors: x, then y, then z of each particle.
    for (CVector3 &particle : particles) {
        particle.x = static_cast<float>(std::rand() % kCloudSpan - kCloudHalfSpan);
        particle.y = static_cast<float>(std::rand() % kCloudSpan - kCloudHalfSpan);
        particle.z = static_cast<float>(std::rand() % kCloudSpan - kCloudHalfSpan);
    }
    glEnable(GL_DEPTH_TEST);
}

CClouds::~CClouds()
{
    delete textRenderer;
    textRenderer = nullptr;
}

CCamera CClouds::cameraPath(int t, float timeOffset)
{
    const float shifted = static_cast<float>(t) + timeOffset;
    CCamera path;
    path.set(static_cast<float>(kEyeX.at(shifted)), static_cast<float>(kEyeY.at(shifted)),
             static_cast<float>(kEyeZ.at(shifted)), static_cast<float>(kCentreX.at(shifted)),
             static_cast<float>(kCentreY.at(t)), static_cast<float>(kCentreZ.at(shifted)), 0, 1, 0);
    return path;
}

int CClouds::shownImageSlot() const
{
    // A ninth switch (after a seek back or a second use) shows nothing rather than reading past the table.
    return imageIndex >= 0 && imageIndex < kCloudTextImages ? imageIndex : -1;
}

void CClouds::draw()
{
    CEngine *engine = CEngine::instance();
    const int t = getLocalTime();
    const int showClock = engine->getTime();

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    if (t > kLateCameraAfter)
        cameraTimeOffset = kLateCameraOffset;
    const CCamera path = cameraPath(t, cameraTimeOffset);
    camera.set(path.eye.x, path.eye.y, path.eye.z, path.centre.x, path.centre.y, path.centre.z,
               path.up.x, path.up.y, path.up.z);
    glDepthMask(GL_FALSE);
    camera.apply();
    engine->setFieldOfView(static_cast<float>(kFieldOfView.at(t)));

    if (engine->music->getBeat() == 1 && t < kSwitchBefore && showClock < kShowPostUntil) {
        imageAlpha = 1.0f;
        cameraTimeOffset = cameraTimeOffset + kCameraJump;
        imageIndex = imageIndex + 1;
        startFlash();
    }

    engine->setFog(0, 0, 0, kFogDensity);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, particleTexture);
    // The turn about x follows the offset as it stands after this frame's switch.
    glRotatef(static_cast<float>(kTurnX.at(static_cast<float>(t) + cameraTimeOffset)), 1, 0, 0);
    glRotatef(static_cast<float>(kTurnY.at(t)), 0, 1, 0);
    drawParticles();
    glDepthMask(GL_TRUE);

    if (showClock < kShowPostUntil) {
        engine->radialBlur();
        glColor4f(1, 1, 1, imageAlpha);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const int slot = shownImageSlot();
        if (slot >= 0) {
            // An alpha at or below 0 blends to the frame itself.
            engine->addLayer(textImages[slot], LayerHint{imageAlpha <= 0.0f, nullptr});
        }
        imageAlpha = imageAlpha - kImageFade * engine->getFrameFactor();
        engine->glow();
    }

    if (showClock > kLogoAfter) {
        if (showClock <= kLogoFlashUntil)
            startFlash();
        glColor4f(1, 1, 1, 1);
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_BLEND);
        // Adding black changes nothing: the frame's alpha is 1 since the clear, and every draw since adds.
        engine->addLayer(logoTexture, LayerHint{false, &logoArea});
    }

    drawFlash();
}

void CClouds::drawParticles()
{
    for (const CVector3 &p : particles) {
        glColor4f(kSpriteRed, kSpriteGreen, kSpriteBlue, 1);
        drawCameraSprite(p, kSpriteHalfSize);
    }
}

void CClouds::imagesReloaded()
{
    logoArea = CEngine::litArea(logoTexture);
}
