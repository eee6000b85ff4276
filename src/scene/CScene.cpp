/*
 * Gives scenes their lighting, their frame pass, and flashes and texts that run on time. addFlash
 * and addText fill fixed tables ahead of time; runFlashes and drawTexts walk them once per frame,
 * comparing each entry with localTime, which must be set before they run. Fades and letter growth
 * advance by the engine's frame factor, so a second call in the same frame would run them at
 * double speed. Entries stay in their tables after they have played.
 */
#include "scene/CScene.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/CEngine.h"
#include "engine/CTextRenderer.h"

namespace {

constexpr float kShininess = 100.0f;
// A full fade takes 1 / 0.03, about 33 units or a third of a second.
constexpr double kFlashFadePerUnit = 0.03;  // flash alpha lost per frame-factor unit (10 ms)
constexpr float kLetterSpacing = 3.5f;      // text units between letter origins
constexpr float kNarrowLetterShift = 1.3f;  // a lower-case "i" moves right by this
constexpr int kLetterStagger = 100;         // ms between the starts of a word's letters
// Reaching full scale takes 0.8 / 0.008 = 100 units, one second.
constexpr float kLetterSpeed = 0.008f;      // scale per frame-factor unit
constexpr float kLetterFullScale = 0.8f;
constexpr float kLetterTurn = 90.0f;        // degrees of tilt at scale 0, less kLetterRest
constexpr float kLetterRest = 13.0f;        // degrees

}  // namespace

CScene::CScene()
    : localTime(0),
      globalTime(0),
      lightPosition{1, 1, 1, 1},
      specular{1, 1, 1, 1},
      textRenderer(nullptr),
      letters(),
      flashes(),
      flashCount(0),
      letterCount(0),
      beatFlashAlpha(1.0f),
      beatFlashIdle(true),
      name("unnamed effect")
{
    // This issues GL calls, so a scene can only be constructed with a context current.
    setupLighting();
}

CScene::~CScene() {}

void CScene::draw() {}

void CScene::setupLighting()
{
    for (int i = 0; i < 4; ++i) {
        lightPosition[i] = 1.0f;
        specular[i] = 1.0f;
    }
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, kShininess);
    // GL transforms the position by the modelview matrix current at this call, so the matrix
    // loaded beforehand decides where the light stands.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
}

void CScene::renderFrame()
{
    CEngine *engine = CEngine::instance();
    engine->beginScenePass();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Virtual: a derived scene supplies its picture here and inherits the clear and the pass
    // around it.
    draw();
    engine->endScenePass();
}

// Leaves blending off and texturing on whatever the caller had set, and the current colour white
// at alpha.
void CScene::drawWhiteQuad(float alpha)
{
    CEngine *engine = CEngine::instance();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    engine->beginOverlay(engine->getWidth(), engine->getHeight());
    engine->drawScreenQuad(0.0f, 0.0f, engine->getWidth(), engine->getHeight(), 0, 0);
    engine->endOverlay();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

void CScene::addFlash(float *target, float value, int timeMs, bool flash)
{
    // A full table adds nothing rather than writing past it.
    if (flashCount >= kMaxFlashes)
        return;
    // Without a flash the event starts out finished, so runFlashes only writes the value. The
    // target pointer is kept until then and must stay valid.
    flashes[flashCount++] = FlashEvent{timeMs, 1.0f, target, value, !flash, false};
}

void CScene::runFlashes()
{
    const double frameFactor = CEngine::instance()->getFrameFactor();
    for (int i = 0; i < flashCount; ++i) {
        FlashEvent &event = flashes[i];
        if (localTime <= event.time)
            continue;
        // The value is written once; later changes to the target by the scene are left alone.
        if (!event.fired) {
            event.fired = true;
            *event.target = event.value;
        }
        if (!event.finished) {
            // The fade comes before the draw, so at one unit per frame the first quad has alpha
            // 0.97. The last one falls below 0, which GL clamps to nothing visible.
            event.alpha = static_cast<float>(event.alpha - kFlashFadePerUnit * frameFactor);
            if (event.alpha < 0.0f)
                event.finished = true;
            drawWhiteQuad(event.alpha);
        }
    }
}

void CScene::startFlash()
{
    // A start during a running flash is ignored, so quick beats do not hold the picture white.
    if (beatFlashIdle) {
        beatFlashIdle = false;
        beatFlashAlpha = 1.0f;
    }
}

void CScene::drawFlash()
{
    if (beatFlashIdle)
        return;
    const double frameFactor = CEngine::instance()->getFrameFactor();
    beatFlashAlpha = static_cast<float>(beatFlashAlpha - kFlashFadePerUnit * frameFactor);
    if (beatFlashAlpha < 0.0f)
        beatFlashIdle = true;
    drawWhiteQuad(beatFlashAlpha);
}

void CScene::addText(const char *text, int startMs, int durationMs, float x, float y)
{
    const int n = static_cast<int>(std::strlen(text));
    // Half the text's width to the left of x. "hi" at x 0 puts the h at -3.5 and the i at 0 + 1.3.
    const float left = n * (-kLetterSpacing) * 0.5f + x;
    for (int i = 0; i < n; ++i) {
        // A full table adds nothing rather than writing past it.
        if (letterCount >= kMaxLetters)
            return;
        TextLetter &letter = letters[letterCount++];
        // Each letter keeps the full duration: "hi" from 1000 for 2000 ms runs 1000 to 3000 and
        // 1100 to 3100.
        letter.start = startMs + kLetterStagger * i;
        letter.end = letter.start + durationMs;
        letter.text[0] = text[i];
        letter.text[1] = '\0';
        letter.speed = kLetterSpeed;
        letter.scale = 0.0f;
        letter.direction = 1.0f;
        letter.growing = true;
        letter.active = false;
        letter.x = left + kLetterSpacing * i + (text[i] == 'i' ? kNarrowLetterShift : 0.0f);
        letter.y = y;
    }
}

// Takes each letter through growing, holding and shrinking. growing means that the scale is
// moving, in the sense of direction: it stops at full scale, where direction turns to -1, and is
// set again once the end has passed, so the same step then shrinks the letter until it drops below
// 0 and goes inactive.
void CScene::drawTexts()
{
    const float frameFactor = CEngine::instance()->getFrameFactor();
    // Reset on each call, so count and box describe this frame alone.
    lettersDrawn = 0;
    lettersReach = CClipBox();
    for (int i = 0; i < letterCount; ++i) {
        TextLetter &letter = letters[i];
        if (letter.active) {
            if (letter.growing) {
                letter.scale = letter.scale + frameFactor * letter.speed * letter.direction;
                if (letter.scale > kLetterFullScale) {
                    letter.scale = kLetterFullScale;
                    letter.growing = false;
                    letter.direction = -1.0f;
                } else if (letter.scale < 0.0f) {
                    letter.scale = 0.0f;
                    letter.growing = false;
                    letter.active = false;
                }
            }
            glPushMatrix();
            glLoadIdentity();
            glScalef(letter.scale, letter.scale, letter.scale);
            glColor4f(1.0f, 1.0f, 1.0f, letter.scale);
            // The tilt falls from 77 degrees at scale 0 to 5 at full scale 0.8.
            glRotatef((1.0f - letter.scale) * kLetterTurn - kLetterRest, 0.0f, 1.0f, 1.0f);
            if (textRenderer)
                textRenderer->draw(letter.text, letter.x, letter.y, &lettersReach);
            ++lettersDrawn;
            glPopMatrix();
        }
        // Tested after drawing, so a letter started here is first drawn on the next call. One
        // whose end passes while it still grows reaches full scale first and then shrinks.
        if (letter.start < localTime && localTime < letter.end && !letter.active)
            letter.active = true;
        else if (localTime > letter.end && letter.active)
            letter.growing = true;
    }
}

void CScene::imagesReloaded() {}
