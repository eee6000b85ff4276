/*
 * Full-screen effects drawn over the finished 3D picture. Each one copies the render area into
 * copyTexture and blends that copy back over the window; glow also blurs a reduced copy in
 * glowTexture, using the window's lower-left corner as scratch. Where useFastPasses allows, the
 * effect is handed to CFastPasses with the same textures instead of running the steps here.
 * createRenderTargets has to run first, since it makes both textures and the fast passes.
 */
#include "engine/CEngine.h"
#include "engine/PassConstants.h"

#include "engine/CFastPasses.h"
#include "engine/CRenderPath.h"

#include <cstdio>
#include <vector>

namespace {

using namespace PassConstants;

// Copies the glow's scratch square at the window's lower-left corner into the bound texture.
void copyGlowSquare()
{
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, kGlowSize, kGlowSize, 0);
}

}  // namespace

// Leaves name bound. The shared buffer only grows, so a smaller texture reads just the front of
// it.
void CEngine::defineBlackTexture(GLuint name, int w, int h)
{
    // One zero buffer for every call: start-up defines a dozen of these, and fresh pages cost time.
    static std::vector<unsigned char> zeros;
    const size_t bytes = static_cast<size_t>(w) * h * 3;
    if (zeros.size() < bytes)
        zeros.assign(bytes, 0);
    glBindTexture(GL_TEXTURE_2D, name);
    // No mipmaps are uploaded, and GL's default minifying filter needs them; without this line the
    // texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, zeros.data());
}

// Replaces the image of whichever texture is bound, so callers bind their target first. The copy
// is GL_RGB and samples with alpha 1, which leaves the blend weight to the current colour.
void CEngine::copyRenderArea()
{
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, kRenderOffsetY, kRenderWidth, kRenderHeight, 0);
}

void CEngine::beginAdditivePass()
{
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, copyTexture);
    // Taken before any layer is drawn, so every layer adds the untouched frame and not the sum so
    // far.
    copyRenderArea();
    beginOverlay(0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

// Also closes glow, which opens its overlay itself. Blending is not switched off here.
void CEngine::endAdditivePass()
{
    endOverlay();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}

bool CEngine::useFastPasses() const
{
    // fastPasses stays null until createRenderTargets has run, so the pointer is tested before
    // ready().
    return CRenderPath::isFast() && fastPasses && fastPasses->ready();
}

void CEngine::createRenderTargets()
{
    std::printf("%d %d \n", width, height);
    // The first call makes the pair; later calls reuse it instead of leaking a fresh one.
    if (copyTexture == 0)
        glGenTextures(1, &copyTexture);
    if (glowTexture == 0)
        glGenTextures(1, &glowTexture);
    defineBlackTexture(copyTexture, kRenderWidth, kRenderHeight);
    // Built once and kept, while the two textures are blacked again on each call.
    if (!fastPasses) {
        fastPasses = new CFastPasses(*this);
        fastPasses->build();
    }
    defineBlackTexture(glowTexture, kGlowSize, kGlowSize);
}

void CEngine::radialBlur()
{
    if (useFastPasses()) {
        fastPasses->radialBlur(copyTexture);
        return;
    }
    beginAdditivePass();
    float uv = 0.0f;
    float alpha = kRadialAlphaStart;
    // Layer i is drawn with offset i * kRadialInsetStep and alpha kRadialAlphaStart - i *
    // kRadialAlphaStep, so the weight falls as the offset grows.
    for (int i = 0; i < kRadialLayers; ++i) {
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        drawScreenQuad(uv, uv, kRenderWidth, kRenderHeight, 0, 0);
        uv += kRadialInsetStep;
        alpha -= kRadialAlphaStep;
    }
    endAdditivePass();
}

// lit only reaches the fast version; the steps below work on the whole frame.
void CEngine::glow(const ScreenRect *lit)
{
    if (useFastPasses()) {
        fastPasses->glow(copyTexture, glowTexture, lit);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, copyTexture);
    copyRenderArea();

    // The overlay's 1024x512 space squeezed onto the lower-left square serves as scratch.
    beginOverlay(0, 0);
    glViewport(0, 0, kGlowSize, kGlowSize);

    // Frame, then multiplied by itself twice: every channel cubed.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glDisable(GL_BLEND);
    drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    // The blend multiplies what is drawn by what is there: a channel at 0.5 goes to 0.25, then
    // 0.125, while 1.0 stays, so mainly bright parts glow.
    glEnable(GL_BLEND);
    drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    // From here the square is drawn from glowTexture and copied back into it, each stage reading
    // the result of the one before.
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    copyGlowSquare();

    // Vertical stretch blur, six taps of 1/11.
    glColor4f(1.0f, 1.0f, 1.0f, kGlowTapAlpha);
    // GL_ZERO drops the old square, so the first tap replaces it and the loop adds to that. The
    // loop starts at offset 0 as well, so the unshifted image counts twice.
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (int i = 0; i < kGlowTaps; ++i)
        drawScreenQuad(0.0f, kGlowTapInset * i, kRenderWidth, kRenderHeight, 0, 0);
    copyGlowSquare();

    // Horizontal stretch blur, six taps of 1/11.
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (int i = 0; i < kGlowTaps; ++i)
        drawScreenQuad(kGlowTapInset * i, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    copyGlowSquare();

    glDisable(GL_BLEND);
    drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    glEnable(GL_BLEND);

    // Back to the render area: clear colour + 10 x glow + the frame, saturating.
    glBlendFunc(GL_ONE, GL_ONE);
    // The viewport does not limit a clear, so the scratch square goes too; the glow survives in
    // its texture.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, kRenderOffsetY, kRenderWidth, kRenderHeight);
    for (int i = 0; i < kGlowRepeats; ++i)
        drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    // copyTexture still holds the frame as it was on entry, so the sharp picture returns on top of
    // the glow.
    glBindTexture(GL_TEXTURE_2D, copyTexture);
    drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);

    endAdditivePass();
}

void CEngine::addFrameRepeated(int count, float alpha)
{
    if (useFastPasses()) {
        fastPasses->addFrameRepeated(copyTexture, count, alpha);
        return;
    }
    // The frame is copied once, so the sum grows linearly: count 3 at alpha 0.2 takes a channel
    // from 0.5 to about 0.8, clamped at 1.
    beginAdditivePass();
    for (int i = 0; i < count; ++i) {
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    }
    endAdditivePass();
}
