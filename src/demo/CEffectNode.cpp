#include "demo/CEffectNode.h"

#include <GL/gl.h>

#include "engine/CEngine.h"
#include "scene/CScene.h"

CEffectNode::CEffectNode(int startMs, int durationMs, CScene *nodeScene)
    : start(startMs), stop(startMs + durationMs), fadeInColor(), fadeOutColor(),
      fadeInLength(0), fadeOutLength(0), scene(nodeScene)
{
    setFadeIn(kDefaultFadeLength, 0.0f, 0.0f, 0.0f);
    setFadeOut(kDefaultFadeLength, 1.0f, 1.0f, 1.0f);
}

void CEffectNode::setFadeIn(int lengthMs, float red, float green, float blue)
{
    fadeInLength = lengthMs;
    fadeInColor[0] = red;
    fadeInColor[1] = green;
    fadeInColor[2] = blue;
}

void CEffectNode::setFadeOut(int lengthMs, float red, float green, float blue)
{
    fadeOutLength = lengthMs;
    fadeOutColor[0] = red;
    fadeOutColor[1] = green;
    fadeOutColor[2] = blue;
}

float CEffectNode::fadeAlphaAt(int local) const
{
    const int length = stop - start;
    if (local < fadeInLength)
        return 1.0f - static_cast<float>(local) / static_cast<float>(fadeInLength);
    if (local > length - fadeOutLength)
        return static_cast<float>(local - (length - fadeOutLength)) / static_cast<float>(fadeOutLength);
    return -1.0f;
}

void CEffectNode::draw(int timeMs)
{
    const int local = timeMs - start;
    scene->setLocalTime(local);
    scene->setGlobalTime(timeMs);
    scene->renderFrame();

    const float alpha = fadeAlphaAt(local);
    if (alpha < 0.0f)
        return;
    // Both fades use the fade-in colour: nodes fade out to black as they fade in from it.
    drawFadeQuad(fadeInColor, alpha);
}

void CEffectNode::drawDeferringFade(int timeMs, float fade[4])
{
    const int local = timeMs - start;
    scene->setLocalTime(local);
    scene->setGlobalTime(timeMs);
    scene->renderFrame();

    const float alpha = fadeAlphaAt(local);
    fade[0] = fadeInColor[0];
    fade[1] = fadeInColor[1];
    fade[2] = fadeInColor[2];
    fade[3] = alpha < 0.0f ? 0.0f : alpha;
    if (alpha < 0.0f)
        return;
    // What the quad leaves behind: its blend function and colour, the overlay's end, blending off.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(fadeInColor[0], fadeInColor[1], fadeInColor[2], alpha);
    glTexCoord2f(1.0f, 1.0f);  // the quad's last corner
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

void CEffectNode::drawFadeQuad(const float colour[3], float alpha)
{
    CEngine *engine = CEngine::instance();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(colour[0], colour[1], colour[2], alpha);
    engine->beginOverlay(engine->getWidth(), engine->getHeight());
    engine->drawScreenQuad(0.0f, 0.0f, engine->getWidth(), engine->getHeight(), 0, 0);
    engine->endOverlay();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}
