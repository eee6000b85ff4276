/*
 * Draws one scene for its span of the timeline and lays a fade quad over it near both ends. draw
 * gives the scene its local and global time before rendering, then asks fadeAlphaAt whether a quad
 * is due.
 */
#include "demo/CEffectNode.h"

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
    // In a 2000 ms node with 300 ms fades, local times 150 and 1850 both give 0.5, and 1000 gives
    // -1. Where the fades of a short node overlap, the fade-in wins.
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
    CEngine::instance()->fade(fadeInColor, alpha);
}
