#include "support/PathMatch.h"

#include <gtest/gtest.h>

#include "engine/CEngine.h"
#include "engine/CTextureManager.h"
#include "engine/passes/CCompositePass.h"
#include "engine/passes/CFrameCopy.h"
#include "engine/passes/CTrailPass.h"
#include "support/GLContext.h"

namespace {

// A 1024x512 texture of the given format whose texel (x, y) is texel(x, y, channel).
template <class Texel>
GLuint makeLayer(GLenum format, int channels, Texel texel)
{
    std::vector<unsigned char> data(static_cast<size_t>(kRenderWidth) * kRenderHeight * channels);
    for (int y = 0; y < kRenderHeight; ++y)
        for (int x = 0; x < kRenderWidth; ++x)
            for (int c = 0; c < channels; ++c)
                data[(static_cast<size_t>(y) * kRenderWidth + x) * channels + c] = static_cast<unsigned char>(texel(x, y, c));
    return GLContext::makeTexture(format, kRenderWidth, kRenderHeight, data.data(), GL_LINEAR);
}

// The end of a frame on both versions draws the same picture and leaves the same state: a scene pass over
// a black trail (its mix left pending on the fast version), a fade, and five layers whose alphas and
// levels run through every value, so every pair of levels the blend unit multiplies occurs (the fast
// version must round as the blend unit does, not to the nearest level).
TEST(CompositePass, FastVersionDrawsTheReferenceFrameEnd)
{
    REQUIRE_GL();
    CEngine *engine = CEngine::instance();
    // Alpha runs along x, level along y (and the other way round for the second pair of layers).
    const GLuint dots = makeLayer(GL_RGBA, 4, [](int x, int y, int c) { return c == 3 ? (x + y) % 256 : (y * 7 + c) % 256; });
    const GLuint frameLayer = makeLayer(GL_RGBA, 4, [](int x, int y, int c) { return c == 3 ? x % 256 : y % 256; });
    const GLuint green = makeLayer(GL_LUMINANCE_ALPHA, 2, [](int x, int y, int c) { return c == 1 ? y % 256 : x % 256; });
    const GLuint blue = makeLayer(GL_LUMINANCE_ALPHA, 2, [](int x, int y, int c) { return c == 1 ? (x * 3) % 256 : (y * 5) % 256; });
    const GLuint dirt = makeLayer(GL_RGBA, 4, [](int x, int y, int c) { return c == 3 ? y % 256 : (x + 40 * c) % 256; });
    struct Case
    {
        const char *name;
        float fadeAlpha;
        float greenAlpha, blueAlpha;
        int dotsX;
    };
    const Case cases[] = {
        {"no fade, no tint", -1.0f, 0.0f, 0.0f, -100},
        {"fade and both tints", 0.37f, 0.15f, 0.2f, 40},
        {"strong fade, green only", 0.81f, 0.2f, -0.1f, 0},
        {"fade only", 0.37f, 0.0f, 0.0f, 0},
        {"green only", -1.0f, 0.15f, 0.0f, 0},
        {"blue only", -1.0f, 0.0f, 0.2f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OverlayLayer layers[CCompositePass::kLayers] = {
            {dots, {1, 1, 0, 0.6f}, c.dotsX}, {frameLayer, {1, 1, 0, 0.6f}, 0},
            {green, {0.5f, 1, 0.5f, c.greenAlpha}, 0}, {blue, {0.5f, 0.5f, 1, c.blueAlpha}, 0}, {dirt, {1, 1, 1, 1}, 0}};
        std::vector<unsigned char> pictures[2];
        PathMatch::State states[2];
        for (int fast = 0; fast < 2; ++fast) {
            const CRenderArea area;
            CFrameCopy frameCopy(area);
            CTrailPass trail(area, frameCopy, engine->getTrailTexture(), engine->getSceneTexture());
            CCompositePass composite(area, trail);
            composite.bake(layers, &dots, 1);
            ASSERT_TRUE(composite.valid());
            fast ? trail.beginFrameFast() : trail.beginFrameReference();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            PathMatch::PictureScene(PathMatch::picture(53)).draw();
            fast ? trail.endSceneFast() : trail.endSceneReference();
            const GLfloat fadeColour[3] = {0.2f, 0.9f, 0.5f};
            if (c.fadeAlpha >= 0.0f)
                fast ? composite.fadeFast(fadeColour, c.fadeAlpha) : composite.fadeReference(fadeColour, c.fadeAlpha);
            fast ? composite.overlaysFast(layers) : composite.overlaysReference(layers);
            EXPECT_FALSE(trail.pending());
            states[fast] = PathMatch::state();
            pictures[fast] = GLContext::readRenderArea();
        }
        const PathMatch::Difference d = PathMatch::compare(pictures[0], pictures[1]);
        EXPECT_TRUE(PathMatch::equal(d)) << PathMatch::describe(d);
        EXPECT_EQ(states[0], states[1]) << PathMatch::describe(states[0]) << "\n" << PathMatch::describe(states[1]);
    }
    const GLuint textures[] = {dots, frameLayer, green, blue, dirt};
    glDeleteTextures(5, textures);
}

TEST(CompositePass, ShowLayersGoIntoOnePassAndOtherTexturesFallBack)
{
    REQUIRE_GL();
    CTextureManager *textures = CEngine::instance()->textureManager;
    const GLuint frame = textures->load("data/gfx/overlay2.png"), green = textures->load("data/gfx/dirt_1.png");
    const GLuint blue = textures->load("data/gfx/dirt_2.png"), dirt = textures->load("data/gfx/dirt.png");
    const GLuint dots = textures->load("data/gfx/overlay_dots_1.png");
    ASSERT_TRUE(frame && green && blue && dirt && dots) << "overlay images not built";
    OverlayLayer layers[CCompositePass::kLayers] = {
        {dots, {1, 1, 0, 0.6f}, -100}, {frame, {1, 1, 0, 0.6f}, 0}, {green, {0.5f, 1, 0.5f, 0.1f}, 0},
        {blue, {0.5f, 0.5f, 1, 0.1f}, 0}, {dirt, {1, 1, 1, 1}, 0}};
    CEngine *engine = CEngine::instance();
    const CRenderArea area;
    CFrameCopy frameCopy(area);
    CTrailPass trail(area, frameCopy, engine->getTrailTexture(), engine->getSceneTexture());
    CCompositePass composite(area, trail);
    composite.bake(layers, &dots, 1);
    if (!CShaderProgram::supported())
        GTEST_SKIP() << "no GLSL: the reference layers draw";
    EXPECT_TRUE(composite.valid());
    EXPECT_TRUE(composite.drawInOnePass(layers));
    layers[2].colour[3] = -0.2f;  // the tinted layers' alpha is free
    layers[0].x = 300;            // and so is the dots layer's place
    EXPECT_TRUE(composite.drawInOnePass(layers));
    layers[1].colour[3] = 0.5f;   // a fixed layer in another colour than it was baked in
    EXPECT_FALSE(composite.drawInOnePass(layers));
    layers[1].colour[3] = 0.6f;
    layers[4].texture = dots;     // not the baked dirt layer
    EXPECT_FALSE(composite.drawInOnePass(layers));
    layers[4].texture = dirt;
    layers[0].texture = frame;    // not one of the dots choices
    EXPECT_FALSE(composite.drawInOnePass(layers));
    layers[0].texture = 0;        // an untextured layer
    EXPECT_FALSE(composite.drawInOnePass(layers));
    // A tinted layer that is not grey cannot be packed.
    layers[0].texture = dots;
    layers[2].texture = textures->load("data/gfx/plenk.png");
    CCompositePass grey(area, trail);
    grey.bake(layers, &dots, 1);
    EXPECT_FALSE(grey.valid());
}

}  // namespace
