#include "support/PathMatch.h"

#include <gtest/gtest.h>

#include "engine/CEngine.h"
#include "engine/CTextureManager.h"
#include "engine/passes/CCompositePass.h"
#include "engine/passes/CTrailPass.h"
#include "support/GLContext.h"

namespace {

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
    CTrailPass trail(*engine);
    CCompositePass composite(*engine, trail);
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
    CCompositePass grey(*engine, trail);
    grey.bake(layers, &dots, 1);
    EXPECT_FALSE(grey.valid());
}

}  // namespace
