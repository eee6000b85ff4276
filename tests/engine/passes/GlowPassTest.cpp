#include "support/PassPictures.h"

#include "engine/CGlowReach.h"

#include "support/GLState.h"

namespace {

using namespace PassPictures;

// Glow of a uniform grey of level q with a black clear colour: q + 10 x q^3 x (6/11)^2, each blend
// rounded to the 8-bit frame buffer (which lifts 0.5 from the exact 0.87 to 0.97), saturating.
int glowLevel(int q)
{
    int cubed = store(store(q * q / 255.0f) * q / 255.0f);
    auto blur = [](int v) { return std::min(255, 6 * store(v / 11.0f)); };
    return std::min(255, q + 10 * blur(blur(cubed)));
}

class GlowPass : public BothPaths
{
};

TEST_P(GlowPass, GlowAddsTenTimesTheCubedBlurredFrame)
{
    for (float grey : {0.0f, 0.4f, 0.5f, 1.0f}) {
        SCOPED_TRACE(grey);
        const int expected = glowLevel(level(grey));
        GLContext::fillRenderArea(grey, grey, grey);
        passes->glow();
        for (int x : {10, kCentreX, kRenderWidth - 10}) {
            auto p = GLContext::readPixel(x, kCentreY);
            EXPECT_NEAR(p[0], expected, kTolerance) << "x " << x;
            EXPECT_NEAR(p[2], expected, kTolerance) << "x " << x;
        }
    }
}

TEST_P(GlowPass, GlowFillsLetterboxAndBlackFrameWithClearColour)
{
    GLContext::fillRenderArea(0, 0, 0);
    glClearColor(0.2f, 0.4f, 0.6f, 0.0f);
    passes->glow();
    const std::array<int, 3> clear = {level(0.2f), level(0.4f), level(0.6f)};
    // Upper band, lower band (where the scratch square was), inside the render area.
    for (int y : {kWindowHeight - 5, 5, 100, kCentreY}) {
        for (int x : {5, 256, 700}) {
            auto p = GLContext::readPixel(x, y);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(p[i], clear[i], 1) << "at " << x << "," << y;
        }
    }
}

// The fast version draws the reference picture to the level, on every test picture.
TEST(GlowPassPaths, FastVersionDrawsTheReferencePicture)
{
    REQUIRE_GL();
    TestPasses passes;
    expectFastDrawsTheReference(passes, {
        {"glow", [&passes] { passes.glow(); }, 0.0f},
        {"glow over a fog colour", [&passes] { passes.glow(); }, 0.3f},
    });
}

// Told where the frame's light is, the fast glow draws only where the glow can reach, and draws the same
// window to the level as without the hint: light in the middle, at each edge (the glow reaches farthest
// there, and the last column reads the scratch square's first), in the corners, one pixel; over a black
// and a coloured clear colour. The scissor state in force comes back.
TEST(GlowPassPaths, GlowToldWhereTheLightIsDrawsTheWholeGlow)
{
    REQUIRE_GL();
    TestPasses passes;
    passes.select(RenderMode::Fast);
    struct Case { const char *what; ScreenRect lit; float clearGrey; };
    const Case cases[] = {
        {"middle", {400, 200, 200, 100}, 0.0f},
        {"left edge", {0, 150, 60, 200}, 0.0f},
        {"right edge", {980, 100, 44, 300}, 0.0f},
        {"bottom edge", {300, 0, 300, 40}, 0.0f},
        {"top edge", {500, 470, 200, 42}, 0.0f},
        {"lower-left corner", {0, 0, 50, 50}, 0.0f},
        {"upper-right corner", {990, 480, 34, 32}, 0.0f},
        {"one pixel", {1023, 0, 1, 1}, 0.0f},
        {"middle over a fog colour", {400, 200, 200, 100}, 0.3f},
        {"nothing lit", {0, 0, 0, 0}, 0.2f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> rgb(static_cast<size_t>(kRenderWidth) * kRenderHeight * 3, 0);
        unsigned seed = 99;
        for (int y = c.lit.y; y < c.lit.y + c.lit.height; ++y)
            for (int x = c.lit.x; x < c.lit.x + c.lit.width; ++x)
                for (int k = 0; k < 3; ++k) {
                    seed = seed * 1103515245u + 12345u;
                    rgb[(static_cast<size_t>(y) * kRenderWidth + x) * 3 + k] = static_cast<unsigned char>(128 + (seed >> 25));
                }
        std::vector<unsigned char> drawn[2];
        for (int hinted = 0; hinted < 2; ++hinted) {
            showPicture(rgb);
            glClearColor(c.clearGrey, c.clearGrey * 0.5f, c.clearGrey * 2.0f, 0.0f);
            glScissor(1, 2, 3, 4);
            passes.glow(hinted ? &c.lit : nullptr);
            glClearColor(0, 0, 0, 0);
            EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
            GLint box[4];
            glGetIntegerv(GL_SCISSOR_BOX, box);
            EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{1, 2, 3, 4}));
            drawn[hinted] = readWindow();
        }
        size_t differing = 0;
        for (size_t i = 0; i < drawn[0].size(); ++i)
            differing += drawn[0][i] != drawn[1][i];
        EXPECT_EQ(differing, 0u);
        // Over a black clear colour the whole glow leaves every pixel outside the reach's box black.
        if (c.clearGrey > 0.0f)
            continue;
        const ScreenRect box = CGlowReach(c.lit, kClassicRenderSize).lit();
        size_t litOutside = 0, litInside = 0;
        for (int y = 0; y < kRenderHeight; ++y)
            for (int x = 0; x < kRenderWidth; ++x) {
                const unsigned char *p = &drawn[0][(static_cast<size_t>(y + kRenderOffsetY) * kWindowWidth + x) * 3];
                const bool lit = (p[0] | p[1] | p[2]) != 0;
                const bool inside = x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
                (inside ? litInside : litOutside) += lit;
            }
        EXPECT_EQ(litOutside, 0u);
        EXPECT_GT(litInside, static_cast<size_t>(c.lit.width) * c.lit.height / 2);
    }
    glScissor(0, 0, kWindowWidth, kWindowHeight);
}

BOTH_PATHS_INSTANTIATE(GlowPass);

}  // namespace
