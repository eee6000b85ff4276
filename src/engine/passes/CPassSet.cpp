/*
 * Routes the steps of a frame to a fast or a reference version by the single flag fast. That flag
 * can be set only after build() has succeeded; before that, or after a failure, the reference
 * versions draw. The trail and composite passes may hold drawing back for a later call, which
 * finishFrame() completes.
 */
#include "engine/passes/CPassSet.h"

#include "engine/CRenderArea.h"

CPassSet::CPassSet(const CRenderArea &area, GLuint trailTexture, GLuint sceneTexture)
    : area(area), frameCopy(area), glowPass(area, frameCopy), radialPass(area, frameCopy),
      repeatPass(area, frameCopy), areaPass(area), trailPass(area, frameCopy, trailTexture, sceneTexture),
      compositePass(area, trailPass), wanted(CRenderPath::fromEnvironment())
{
}

void CPassSet::build()
{
    if (built)
        return;
    // The first failure ends the chain and leaves built false, so select() then settles on the
    // reference versions.
    built = CShaderProgram::supported() && glowPass.build() && radialPass.build() && repeatPass.build();
    select(wanted);
}

void CPassSet::resize()
{
    glowPass.resize();
    trailPass.resize();
    compositePass.resize();
}

void CPassSet::select(RenderMode mode)
{
    // Remembered even while it cannot be met: Fast chosen before build() takes effect once build()
    // succeeds.
    wanted = mode;
    fast = mode == RenderMode::Fast && built;
}

void CPassSet::beginFrame()
{
    // endScene() reads the flag again, so a select() between the two would pair one version's
    // start with the other's end.
    fast ? trailPass.beginFrameFast() : trailPass.beginFrameReference();
}

void CPassSet::finishFrame()
{
    // The pending mix is finished before the fade, in both modes.
    trailPass.finishPending();
    compositePass.finishFade();
}

void CPassSet::beginScene()
{
    // The scene's clear would remove what a pending mix or a kept fade was to draw before it.
    trailPass.finishPending();
    compositePass.dropFade();
}

void CPassSet::endScene()
{
    fast ? trailPass.endSceneFast() : trailPass.endSceneReference();
}

void CPassSet::glow(GLuint copyTexture, GLuint glowTexture, const ScreenRect *lit)
{
    // Only the fast version uses lit; null makes it take the whole render area.
    fast ? glowPass.fast(copyTexture, glowTexture, lit) : glowPass.reference(copyTexture, glowTexture);
}

void CPassSet::radialBlur(GLuint copyTexture)
{
    fast ? radialPass.fast(copyTexture) : radialPass.reference(copyTexture);
}

void CPassSet::addFrameRepeated(GLuint copyTexture, int count, float alpha)
{
    fast ? repeatPass.fast(copyTexture, count, alpha) : repeatPass.reference(copyTexture, count, alpha);
}

void CPassSet::addLayer(GLuint texture, const LayerHint &hint)
{
    fast ? areaPass.fast(texture, hint) : areaPass.reference(texture);
}

void CPassSet::keepLayer(GLuint texture, bool black)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    // The reference copy is given no texture, so the binding above must come first. In fast mode a
    // black layer is not copied and the texture keeps its old contents.
    if (!fast)
        area.copyRenderArea();
    else if (!black)
        frameCopy.copyRenderArea(texture, CFrameCopy::Alpha::Opaque);
}

void CPassSet::fade(const GLfloat colour[3], float alpha)
{
    fast ? compositePass.fadeFast(colour, alpha) : compositePass.fadeReference(colour, alpha);
}

void CPassSet::prepareOverlays(const OverlayLayer layers[CCompositePass::kLayers], const GLuint *dotsChoices,
                               int count)
{
    // Baked whichever mode is live.
    compositePass.bake(layers, dotsChoices, count);
}

void CPassSet::overlays(const OverlayLayer layers[CCompositePass::kLayers])
{
    fast ? compositePass.overlaysFast(layers) : compositePass.overlaysReference(layers);
}

void CPassSet::prepareOverlaysAgain(const OverlayLayer layers[CCompositePass::kLayers], const GLuint *dotsChoices,
                                    int count)
{
    compositePass.rebake(layers, dotsChoices, count);
}
