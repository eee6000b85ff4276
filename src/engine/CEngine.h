#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <vector>

#include "engine/CFrameTarget.h"
#include "engine/CRenderArea.h"
#include "engine/CRenderPath.h"
#include "engine/CStepClock.h"
#include "engine/CVector3.h"
#include "engine/OverlayLayer.h"
#include "engine/passes/CAreaQuadPass.h"

class CGentlePass;
class CPassSet;
class CTextureManager;
class CMusic;

// Process-wide render context: clocks, render area, projection, shared textures and services.
class CEngine
{
public:
    // Creates the engine on the first call (needs a current GL context), then returns it.
    static CEngine *instance();

    // Stores the render size (setRenderSize), sets the fixed GL state and the viewport; always true.
    bool initGL(int width, int height, int offsetY);
    // Every render target (scene, trail, work and area textures, the passes' own) made anew at that size, black,
    // and the viewport set to it: at start-up, or for a resize, between frames. A frame starts from the cleared
    // frame, so no frame's history is lost.
    void setRenderSize(const RenderSize &size);
    RenderSize getRenderSize() const { return area.size(); }
    // A black texture of the render size that follows it (a scene's own layer); the engine keeps it.
    GLuint createAreaTexture();
    // The render-area box outside which the glow of a frame lit only within lit keeps the clear colour.
    ScreenRect glowLit(const ScreenRect &lit) const;
    // glLineWidth of a line classicPx wide at the classic size, scaled to the render size.
    void setLineWidth(float classicPx);
    // Viewport (0, offsetY, width, height) and the 25 degree perspective; always true.
    bool setViewport(int width, int height, int offsetY);
    // Replaces the projection by a perspective of the given vertical angle, degrees.
    void setFieldOfView(float degrees);

    void setTime(int ms) { time = ms; }
    int getTime() const { return time; }
    // frameFactor = elapsed engine ms since the last call / 10.
    void updateFrameFactor();
    float getFrameFactor() const { return frameFactor; }

    int getWidth() const { return area.getWidth(); }
    int getHeight() const { return area.getHeight(); }
    GLuint getTrailTexture() const { return trailTexture; }
    GLuint getSceneTexture() const { return sceneTexture; }

    // Overlay space and its quads: CRenderArea's, forwarded.
    void beginOverlay(int w, int h) { area.beginOverlay(w, h); }
    void endOverlay() { area.endOverlay(); }
    void drawTexturedRect(int x, int y, int w, int h, GLuint texture) { area.drawTexturedRect(x, y, w, h, texture); }
    void drawScreenQuad(float du, float dv, int w, int h, int x, int y) { area.drawScreenQuad(du, dv, w, h, x, y); }
    // Exponential fog of that colour; the clear colour becomes the same colour with alpha 0.
    void setFog(float red, float green, float blue, float density);
    // The cube from -1 to 1 with normals and texture coordinates.
    void drawCube();
    // Radius-700 textured sphere turning with the engine clock.
    void drawSkySphere();
    // Sets the current GL normal to the unit normal of triangle a, b, c.
    void setFaceNormal(CVector3 a, CVector3 b, CVector3 c);
    // The normal setFaceNormal sets, for figures that give their normals in arrays.
    static CVector3 faceNormal(CVector3 a, CVector3 b, CVector3 c);
    // Scales v to unit length in place; a zero vector stays as it is.
    void normalize(CVector3 *v);

    // The render path in force for every later pass (chosen at start-up from ZORV_RENDER; the bench and
    // tests switch it between frames).
    void setRenderPath(RenderMode mode);
    RenderMode getRenderPath() const;
    // "reference" or "fast", for what a person reads.
    const char *getRenderPathName() const { return CRenderPath::name(getRenderPath()); }

    // Frame and pass verbs. Each runs the selected version of its pass; scenes and the timeline never
    // learn which. Hints are what the caller knows of the picture; the reference steps ignore them.

    // Prints the render size and makes the copy and glow work textures (made once, reused after).
    void createRenderTargets();
    // True once createRenderTargets has made the work textures (and the fast passes' programs).
    bool hasRenderTargets() const { return copyTexture != 0; }
    // Adds 15 zoomed, fading copies of the render area onto it.
    void radialBlur();
    // Render area := clear colour + frame + 10 x its blurred, cubed glow. lit, where given, holds every
    // render-area pixel (x from the left, y from the bottom row) of the frame that is not black.
    void glow(const ScreenRect *lit = nullptr);
    // Adds the frame onto itself count times at the given alpha.
    void addFrameRepeated(int count, float alpha);

    // The gentle mode on or off for every later frame; switched on, it starts from the next frame as it is.
    void setGentle(bool on);
    bool isGentle() const { return gentleOn; }
    // After the whole frame is drawn: in the gentle mode, its last pass (CGentlePass) over the render area;
    // otherwise nothing at all.
    void gentleFrame();

    // Frame start: colour and depth cleared, the trail texture := the cleared frame.
    void beginFrame();
    // Frame end for a frame without overlays: whatever the passes still hold for it (a mix left pending,
    // a kept fade) is drawn now. The overlays do this themselves.
    void finishFrame();
    // A scene's pass begins (before its clear) and ends (after its drawing: the trail mix).
    void beginScenePass();
    void endScenePass();
    // Lays texture 1:1 over the render area with the caller's colour and blend function.
    void addLayer(GLuint texture, const LayerHint &hint = LayerHint{false, nullptr});
    // Copies the render area into texture (bound afterwards); black: the area holds the black clear colour
    // (the fast path then leaves the texture as it was: the layer it holds adds nothing).
    void keepLayer(GLuint texture, bool black);
    // The fade quad over the render area in colour (red, green, blue) at alpha, alpha-blended.
    void fade(const GLfloat colour[3], float alpha);
    // Names the overlay layers once (the dots layer one of dotsChoices); then overlays() lays them at the
    // end of every frame.
    void prepareOverlays(const OverlayLayer layers[5], const GLuint *dotsChoices, int dotsCount);
    // The same again, after the layers' images were uploaded anew into their textures.
    void prepareOverlaysAgain(const OverlayLayer layers[5], const GLuint *dotsChoices, int dotsCount);
    void overlays(const OverlayLayer layers[5]);
    // Draws a shape in the form of the selected path: reference() as the show defines the shape, fast()
    // the same pixels for less work.
    template <class Reference, class Fast>
    void drawShape(Reference &&reference, Fast &&fast)
    {
        stepClock.mark(kOwnDrawingStep);
        if (fastShapes)
            fast();
        else
            reference();
        stepClock.mark("shapes (terrain, board, figures)");
    }

    // The smallest render-area rectangle holding every texel of texture that is not black (start-up use).
    static ScreenRect litArea(GLuint texture);
    // Copies the letterboxed render area of the frame buffer into the bound texture.
    void copyRenderArea() const { area.copyRenderArea(); }

    CTextureManager *textureManager;  // owned; the texture cache
    CMusic *music;                    // owned; the soundtrack and its spectrum
    // Off unless a profile asks: books the scenes' own drawing and each verb to its own step.
    CStepClock stepClock;
    static constexpr const char *kOwnDrawingStep = "scenes' own drawing";

private:
    CEngine();

    // Defines level 0 of texture name as a linear-filtered black RGBA image of w x h px.
    void defineBlackTexture(GLuint name, int w, int h);

    GLuint copyTexture;   // render-size work texture of the passes
    GLuint glowTexture;   // work texture of the glow, its square's size
    GLuint trailTexture;  // render size, the frame built so far from pass to pass
    GLuint sceneTexture;  // render size, the scene just drawn
    std::vector<GLuint> areaTextures;  // createAreaTexture's, remade with the size
    CRenderArea area;     // the render size and its overlay space, shared with the passes
    int time;             // ms of engine clock
    int lastTime;         // ms, engine clock at the previous updateFrameFactor
    float frameFactor;    // elapsed engine time in units of 10 ms
    GLUquadricObj *quadric;
    CPassSet *passes;     // owned; every pass in both versions, one version selected
    bool fastShapes;      // the fast path is selected: shapes draw their fast form
    CGentlePass *gentle = nullptr;  // owned, made when the gentle mode is first switched on
    bool gentleOn = false;
    // One opaque black buffer for every defineBlackTexture: start-up defines a dozen, and fresh pages cost time.
    std::vector<unsigned char> blackTexels;
};
