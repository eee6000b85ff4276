#pragma once

#include "engine/CRenderPath.h"
#include "engine/passes/CAreaQuadPass.h"
#include "engine/passes/CCompositePass.h"
#include "engine/passes/CFrameCopy.h"
#include "engine/passes/CFrameRepeatPass.h"
#include "engine/passes/CGlowPass.h"
#include "engine/passes/CRadialBlurPass.h"
#include "engine/passes/CTrailPass.h"

// The renderer's passes and the one place that picks their versions: select() chooses the reference
// steps or the fast programs for every pass at once; callers only name the pass. Where the fast programs
// do not run in this context the reference steps stand in for them.
class CPassSet
{
public:
    // Every pass draws in area; the trail mixes through trailTexture and sceneTexture (made by the caller).
    CPassSet(const CRenderArea &area, GLuint trailTexture, GLuint sceneTexture);
    CPassSet(const CPassSet &) = delete;
    CPassSet &operator=(const CPassSet &) = delete;

    // Builds the fast programs once (needs the GL context).
    void build();
    // Remakes every work texture of the passes at the render area's size, after it changed.
    void resize();
    // Every later pass runs in that version (fast only once built and running here).
    void select(RenderMode mode);
    RenderMode selected() const { return fast ? RenderMode::Fast : RenderMode::Reference; }
    // True when the fast version is selected: the renderer's own choice of geometry forms.
    bool fastSelected() const { return fast; }

    void beginFrame();
    void finishFrame();
    void beginScene();
    void endScene();
    void glow(GLuint copyTexture, GLuint glowTexture, const ScreenRect *lit);
    void radialBlur(GLuint copyTexture);
    void addFrameRepeated(GLuint copyTexture, int count, float alpha);
    void addLayer(GLuint texture, const LayerHint &hint);
    // texture := the render area, bound afterwards. black: the area holds the black clear colour and the layer
    // is added with a hint that it adds nothing, so the fast version leaves the texture as it was.
    void keepLayer(GLuint texture, bool black);
    void fade(const GLfloat colour[3], float alpha);
    void prepareOverlays(const OverlayLayer layers[CCompositePass::kLayers], const GLuint *dotsChoices, int count);
    void prepareOverlaysAgain(const OverlayLayer layers[CCompositePass::kLayers], const GLuint *dotsChoices,
                              int count);
    void overlays(const OverlayLayer layers[CCompositePass::kLayers]);

private:
    const CRenderArea &area;
    CFrameCopy frameCopy;  // the fast versions' copies of the frame, shared
    CGlowPass glowPass;
    CRadialBlurPass radialPass;
    CFrameRepeatPass repeatPass;
    CAreaQuadPass areaPass;
    CTrailPass trailPass;
    CCompositePass compositePass;
    bool built = false;   // the fast programs were built and run here
    bool fast = false;    // the fast versions are selected
    RenderMode wanted;    // the last selection asked for, applied once built
};
