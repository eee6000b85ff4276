#include "scene/CTrailMix.h"

#include <GL/gl.h>

#include "engine/CEngine.h"
#include "engine/CFastPasses.h"

namespace {

constexpr float kTrailAlpha = 0.9f;  // strength at which trail and scene are added

bool trailBlack = false;  // the trail texture's pixels are stale and stand for black
bool deferring = false;   // a black-trail mix is left to the overlay pass
bool mixPending = false;  // the trail texture holds the frame before its black-trail mix

bool clearColourIsBlack()
{
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    return clear[0] <= 0.0f && clear[1] <= 0.0f && clear[2] <= 0.0f;
}

}  // namespace

void CTrailMix::markBlack()
{
    mixPending = false;
    trailBlack = clearColourIsBlack();
    if (!trailBlack) {
        // Not black: the trail needs the cleared frame's real pixels.
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, CEngine::instance()->getTrailTexture());
        CEngine::copyRenderArea();
    }
}

void CTrailMix::forget()
{
    trailBlack = false;
}

bool CTrailMix::isBlack()
{
    return trailBlack;
}

bool CTrailMix::mix()
{
    mixPending = false;
    if (!clearColourIsBlack())
        return false;
    CEngine *engine = CEngine::instance();
    const GLuint trail = engine->getTrailTexture();
    // A left mix ends the frame's drawing: nothing reads the depth buffer before the next frame clears it.
    if (!(trailBlack && deferring))
        glClear(GL_DEPTH_BUFFER_BIT);
    glColor4f(1.0f, 1.0f, 1.0f, kTrailAlpha);
    if (trailBlack) {
        // Black trail adds nothing: scale the frame in place, dst = dst x 0.9 rounded as the blend does.
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_SRC_ALPHA);
        engine->beginOverlay(0, 0);
        if (!deferring)
            engine->drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
        engine->endOverlay();
        mixPending = deferring;
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glDisable(GL_BLEND);
        glTexCoord2f(0.0f, 1.0f);  // where the reference's textured quad leaves it
    } else {
        // One quad adds both: trail x 0.9 as the source term, frame x 0.9 as the destination term.
        // The trail maps 1:1 onto the render area, so nearest sampling reads the same texels.
        glBindTexture(GL_TEXTURE_2D, trail);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBlendFunc(GL_SRC_ALPHA, GL_SRC_ALPHA);
        engine->drawTexturedRect(0, 0, kRenderWidth, kRenderHeight, trail);
        glBindTexture(GL_TEXTURE_2D, trail);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, trail);
    CEngine::copyRenderArea();
    trailBlack = false;
    return true;
}

void CTrailMix::deferBlackMix(bool on)
{
    deferring = on;
}

bool CTrailMix::pending()
{
    return mixPending;
}

int CTrailMix::pendingLevel()
{
    return CFastPasses::blendLevel(kTrailAlpha);
}

void CTrailMix::finishPending()
{
    if (!mixPending)
        return;
    const bool wasDeferring = deferring;
    deferring = false;
    trailBlack = true;  // the frame still holds the scene alone, as when the mix was left
    mix();
    deferring = wasDeferring;
}

void CTrailMix::takePending()
{
    mixPending = false;
}
