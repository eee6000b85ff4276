/*
 * Draws a textured quad over the same background by a reference path and by a fast path, and
 * demands equal pixels and equal GL state. The rectangle that litArea finds is tested by itself
 * first, because the fast path then takes it as a hint of where the texture has anything to add.
 * Textures are made and deleted inside each test.
 */
#include "support/PathMatch.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/CEngine.h"
#include "engine/passes/CAreaQuadPass.h"
#include "support/GLContext.h"

namespace {

// A texture of rgb, width x height texels, row 0 at the bottom.
GLuint makeTexture(const std::vector<unsigned char> &rgb, int width = kRenderWidth, int height = kRenderHeight)
{
    return GLContext::makeTexture(GL_RGB, width, height, rgb.data(), GL_LINEAR);
}

class AreaQuadPass : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_GL(); }
};

TEST_F(AreaQuadPass, LitAreaIsTheSmallestRectangleAroundEveryTexelThatIsNotBlack)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, int>> lit;  // texel column, row
        ScreenRect expected;
    };
    // The box takes its minimum and maximum on each axis separately: texels (900, 20) and (10,
    // 300) give x = 10, y = 20, width 900 - 10 + 1 = 891 and height 300 - 20 + 1 = 281. With
    // nothing lit, all four numbers are 0.
    const Case cases[] = {
        {"all black", {}, {0, 0, 0, 0}},
        {"one texel", {{5, 7}}, {5, 7, 1, 1}},
        {"two texels", {{900, 20}, {10, 300}}, {10, 20, 891, 281}},
        {"opposite corners", {{0, 0}, {1023, 511}}, {0, 0, 1024, 512}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> rgb(static_cast<size_t>(kRenderWidth) * kRenderHeight * 3, 0);
        // Texel (5, 7) has its blue byte at (7 * 1024 + 5) * 3 + 2 = 21521. One step in one
        // channel must count as lit, so a search with a threshold would fail here.
        for (const auto &texel : c.lit)
            rgb[(static_cast<size_t>(texel.second) * kRenderWidth + texel.first) * 3 + 2] = 1;  // the faintest blue
        const GLuint texture = makeTexture(rgb);
        const ScreenRect r = CAreaQuadPass::litArea(texture);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
        glDeleteTextures(1, &texture);
    }
    // Another size: the box in its own texels.
    std::vector<unsigned char> smallTexels(64 * 64 * 3, 0);
    // Sets the red byte of column 3, row 4. The search has to use the texture's own width, since
    // 1024 texels to a row would put this one elsewhere.
    smallTexels[(4 * 64 + 3) * 3] = 9;
    const GLuint small = makeTexture(smallTexels, 64, 64);
    const ScreenRect r = CAreaQuadPass::litArea(small);
    EXPECT_EQ(std::vector<int>({r.x, r.y, r.width, r.height}), std::vector<int>({3, 4, 1, 1})) << "64x64 texture";
    glDeleteTextures(1, &small);
}

// The fast version lays the reference quad's pixels and state: over the whole area, over the lit
// rectangle of a texture black around it, and not at all where the quad adds nothing (alpha 0).
TEST_F(AreaQuadPass, FastVersionLaysTheReferencePictureAndState)
{
    // Lit texels in columns 100-899 and rows 50-449, black around them.
    std::vector<unsigned char> framed = PathMatch::picture(5);
    for (int row = 0; row < kRenderHeight; ++row)
        for (int column = 0; column < kRenderWidth; ++column)
            if (column < 100 || column > 899 || row < 50 || row > 449)
                for (int c = 0; c < 3; ++c)
                    framed[(static_cast<size_t>(row) * kRenderWidth + column) * 3 + c] = 0;
    const GLuint texture = makeTexture(framed), full = makeTexture(PathMatch::picture(6));
    // A texture of another size is magnified: its texels do not lie 1:1 on the pixels, whatever the hint says.
    std::vector<unsigned char> halfTexels(static_cast<size_t>(kRenderWidth / 2) * (kRenderHeight / 2) * 3);
    // A row is 1536 bytes and 1536 % 251 = 30, so successive rows start at 0, 210, 169 and so on.
    // Neighbouring texels differ, which lets a wrong filter or offset show.
    for (size_t i = 0; i < halfTexels.size(); ++i)
        halfTexels[i] = static_cast<unsigned char>(i * 7 % 251);
    const GLuint half = makeTexture(halfTexels, kRenderWidth / 2, kRenderHeight / 2);
    const ScreenRect area = CAreaQuadPass::litArea(texture);
    // Columns 100 to 899 make 800 and rows 50 to 449 make 400; this also needs the picture to have
    // a lit texel along each edge of that frame.
    EXPECT_EQ(area.width, 800);
    EXPECT_EQ(area.height, 400);

    struct Case
    {
        const char *name;
        GLuint texture;
        GLenum source, destination;
        float alpha;
        LayerHint hint;
    };
    // Additive blending of black leaves a pixel as it was, so drawing the lit rectangle alone is
    // enough. At alpha 0 the blend is source * 0 + destination * 1, and a negative alpha is
    // clamped to 0 before blending. The last case passes a rectangle measured on another texture,
    // which must not change the picture.
    const Case cases[] = {
        {"additive, whole area", full, GL_ONE, GL_ONE, 1.0f, {false, nullptr}},
        {"additive, lit rectangle", texture, GL_ONE, GL_ONE, 1.0f, {false, &area}},
        {"alpha-blended", full, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0.45f, {false, nullptr}},
        {"alpha 0 adds nothing", full, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0.0f, {true, nullptr}},
        {"below alpha 0 adds nothing", full, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, -0.3f, {true, nullptr}},
        {"half the size, magnified", half, GL_ONE, GL_ONE, 1.0f, {false, &area}},
    };
    const CRenderArea renderArea;
    CAreaQuadPass pass(renderArea);
    PathMatch::PictureScene frame(PathMatch::picture(9));  // drawn pixels have alpha 1
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> pictures[2];
        PathMatch::State states[2];
        for (int fast = 0; fast < 2; ++fast) {
            // Blending reads what is already there, so the background is laid again for each path;
            // otherwise the fast quad would land on top of the reference one.
            frame.draw();
            // Alpha and blend function reach both paths as current GL state, not as arguments.
            glColor4f(1.0f, 1.0f, 1.0f, c.alpha);
            glBlendFunc(c.source, c.destination);
            fast ? pass.fast(c.texture, c.hint) : pass.reference(c.texture);
            // Taken before the pixels are read, so that nothing the reading sets can appear in the
            // compared state.
            states[fast] = PathMatch::state();
            pictures[fast] = GLContext::readRenderArea();
        }
        EXPECT_TRUE(PathMatch::equal(PathMatch::compare(pictures[0], pictures[1])))
            << PathMatch::describe(PathMatch::compare(pictures[0], pictures[1]));
        EXPECT_EQ(states[0], states[1]) << PathMatch::describe(states[0]) << "\n" << PathMatch::describe(states[1]);
    }
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &full);
    glDeleteTextures(1, &half);
}

}  // namespace
