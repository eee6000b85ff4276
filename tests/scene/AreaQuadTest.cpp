/*
 * Checks how CAreaQuad finds the lit part of a texture and draws only that part. Textures are
 * built from byte arrays in memory, so the expected rectangles can be worked out by hand. One test
 * compares the rectangles litArea returns with those; the other passes such a rectangle to
 * drawNearest and compares picture and GL state with a draw of the whole quad.
 */
#include "support/PathMatch.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "scene/CAreaQuad.h"
#include "support/GLContext.h"

namespace {

// A texture of rgb, width x height texels, row 0 at the bottom.
GLuint makeTexture(const std::vector<unsigned char> &rgb, int width = kRenderWidth, int height = kRenderHeight)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded, and GL's default minifying filter needs mipmaps, so without this
    // line the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return texture;
}

class AreaQuad : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_GL(); }
};

TEST_F(AreaQuad, LitAreaIsTheSmallestRectangleAroundEveryTexelThatIsNotBlack)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<int, int>> lit;  // texel column, row
        // Both edge texels count: columns 10 to 900 give 900 - 10 + 1 = 891, rows 20 to 300 give
        // 281.
        CAreaQuad::Rect expected;
    };
    const Case cases[] = {
        {"all black", {}, {0, 0, 0, 0}},
        {"one texel", {{5, 7}}, {5, 7, 1, 1}},
        {"two texels", {{900, 20}, {10, 300}}, {10, 20, 891, 281}},
        {"opposite corners", {{0, 0}, {1023, 511}}, {0, 0, 1024, 512}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> rgb(static_cast<size_t>(kRenderWidth) * kRenderHeight * 3, 0);
        for (const auto &texel : c.lit)
            rgb[(static_cast<size_t>(texel.second) * kRenderWidth + texel.first) * 3 + 2] = 1;  // the faintest blue
        const GLuint texture = makeTexture(rgb);
        const CAreaQuad::Rect r = CAreaQuad::litArea(texture);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
        glDeleteTextures(1, &texture);
    }
    // All black on purpose: a scan would give width 0, as in the first case, so the full width can
    // only come from the size.
    const GLuint small = makeTexture(std::vector<unsigned char>(64 * 64 * 3, 0), 64, 64);
    EXPECT_EQ(CAreaQuad::litArea(small).width, kRenderWidth) << "another size: the whole area";
    glDeleteTextures(1, &small);
}

TEST_F(AreaQuad, AnAdditiveQuadOverItsLitAreaLeavesTheWholeQuadsPictureAndState)
{
    // Lit texels in columns 100-899 and rows 50-449, black around them.
    std::vector<unsigned char> rgb = PathMatch::picture(5);
    for (int row = 0; row < kRenderHeight; ++row)
        for (int column = 0; column < kRenderWidth; ++column)
            if (column < 100 || column > 899 || row < 50 || row > 449)
                for (int c = 0; c < 3; ++c)
                    rgb[(static_cast<size_t>(row) * kRenderWidth + column) * 3 + c] = 0;
    const GLuint texture = makeTexture(rgb);
    const CAreaQuad::Rect area = CAreaQuad::litArea(texture);
    EXPECT_EQ(area.width, 800);
    EXPECT_EQ(area.height, 400);

    PathMatch::PictureScene frame(PathMatch::picture(9));  // drawn pixels have alpha 1
    std::vector<unsigned char> pictures[2];
    PathMatch::State states[2];
    for (int restricted = 0; restricted < 2; ++restricted) {
        // Redrawn for each pass, as an additive quad would otherwise pile up on the first pass's
        // result.
        frame.draw();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        // With these factors a black texel adds nothing, which is why leaving out the black border
        // cannot change a pixel.
        glBlendFunc(GL_ONE, GL_ONE);
        if (restricted)
            CAreaQuad::drawNearest(texture, area);
        else
            CAreaQuad::drawNearest(texture);
        // Taken before the read-back, so nothing that sets can enter the comparison.
        states[restricted] = PathMatch::state();
        pictures[restricted] = GLContext::readRenderArea();
    }
    // Comparing inside EXPECT_TRUE makes a failure print the summary instead of the raw bytes.
    EXPECT_TRUE(pictures[0] == pictures[1]) << PathMatch::describe(PathMatch::compare(pictures[0], pictures[1]));
    EXPECT_EQ(states[0], states[1]) << PathMatch::describe(states[0]) << "\n" << PathMatch::describe(states[1]);
    glDeleteTextures(1, &texture);
}

}  // namespace
