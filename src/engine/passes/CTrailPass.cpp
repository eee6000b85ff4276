#include "engine/passes/CTrailPass.h"

#include <cstddef>

#include "engine/CRenderArea.h"
#include "engine/passes/CFrameCopy.h"
#include "engine/passes/CLevelMaths.h"
#include "engine/passes/CNearestRead.h"
#include "engine/passes/CPassState.h"

namespace {

constexpr float kTrailAlpha = 0.9f;  // strength at which trail and scene are added

// What the mix leaves: the state of its last textured quad, then the trail texture bound for its copy.
PassState mixed(GLuint trail)
{
    return PassState{PassState::Off, GL_SRC_ALPHA, GL_ONE, PassState::On, PassState::On, true,
                     {1.0f, 1.0f, 1.0f, kTrailAlpha}, true, trail};
}

bool clearColourIsBlack()
{
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    return clear[0] <= 0.0f && clear[1] <= 0.0f && clear[2] <= 0.0f;
}

}  // namespace

CTrailPass::CTrailPass(const CRenderArea &area, CFrameCopy &frameCopy, GLuint trailTexture, GLuint sceneTexture)
    : area(area), frameCopy(frameCopy), trailTexture(trailTexture), sceneTexture(sceneTexture),
      zeros(static_cast<std::size_t>(area.getWidth()) * area.getHeight() * 3, 0)
{
}

void CTrailPass::resize()
{
    zeros.assign(static_cast<std::size_t>(area.getWidth()) * area.getHeight() * 3, 0);
}

void CTrailPass::beginFrameReference()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, trailTexture);
    area.copyRenderArea();
    trailBlack = false;
    mixPending = false;
    frameInTrail = false;
}

void CTrailPass::beginFrameFast()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, trailTexture);
    mixPending = false;
    frameInTrail = false;
    trailBlack = clearColourIsBlack();
    if (!trailBlack)  // not black: the trail needs the cleared frame's real pixels
        frameCopy.copyRenderArea(trailTexture, CFrameCopy::Alpha::Opaque);
}

void CTrailPass::endSceneReference()
{
    if (trailBlack) {
        // The frame started on the fast path: its trail was never copied and stands for black.
        glBindTexture(GL_TEXTURE_2D, trailTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, area.getWidth(), area.getHeight(), 0, GL_RGB, GL_UNSIGNED_BYTE, zeros.data());
        trailBlack = false;
    }
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, sceneTexture);
    area.copyRenderArea();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1.0f, 1.0f, 1.0f, kTrailAlpha);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    area.drawTexturedRect(0, 0, kOverlayWidth, kOverlayHeight, trailTexture);
    area.drawTexturedRect(0, 0, kOverlayWidth, kOverlayHeight, sceneTexture);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, trailTexture);
    area.copyRenderArea();
    frameInTrail = true;
}

void CTrailPass::endSceneFast()
{
    // A clear colour that is not black is part of the reference's sum: the reference steps draw it.
    if (!clearColourIsBlack()) {
        endSceneReference();
        return;
    }
    if (trailBlack) {
        mixOverBlack(true);
        return;
    }
    // One quad adds both: trail x 0.9 as the source term, frame x 0.9 as the destination term. The trail
    // maps 1:1 onto the render area, so nearest sampling reads the same texels.
    const GLuint trail = trailTexture;
    glClear(GL_DEPTH_BUFFER_BIT);
    glColor4f(1.0f, 1.0f, 1.0f, kTrailAlpha);
    glBlendFunc(GL_SRC_ALPHA, GL_SRC_ALPHA);
    {
        const CNearestRead nearest(GL_TEXTURE0, trail);
        area.drawTexturedRect(0, 0, kOverlayWidth, kOverlayHeight, trail);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, trail);
    frameCopy.copyRenderArea(trail, CFrameCopy::Alpha::Opaque);
    frameInTrail = true;
}

void CTrailPass::mixOverBlack(bool defer)
{
    // Black trail adds nothing: frame := frame x 0.9, rounded as the blend does, then trail := frame.
    // Deferred, the trail texture takes the unmixed frame and the next step applies the 0.9.
    if (!defer) {
        glClear(GL_DEPTH_BUFFER_BIT);
        glColor4f(1.0f, 1.0f, 1.0f, kTrailAlpha);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_SRC_ALPHA);
        area.beginOverlay(0, 0);
        area.drawScreenQuad(0.0f, 0.0f, kOverlayWidth, kOverlayHeight, 0, 0);
        area.endOverlay();
    }
    CPassState::leave(mixed(trailTexture));
    frameCopy.copyRenderArea(trailTexture, CFrameCopy::Alpha::Opaque);
    trailBlack = false;
    mixPending = defer;
    frameInTrail = true;
}

void CTrailPass::finishPending()
{
    if (!mixPending)
        return;
    mixPending = false;
    mixOverBlack(false);
}

int CTrailPass::pendingLevel() const
{
    return CLevelMaths::blendLevel(kTrailAlpha);
}
