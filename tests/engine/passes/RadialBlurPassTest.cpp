#include "support/PassPictures.h"

#include "support/GLState.h"

namespace {

using namespace PassPictures;

class RadialBlurPass : public BothPaths
{
};

TEST_P(RadialBlurPass, RadialBlurKeepsCentreDotInPlace)
{
    drawDot(kRenderWidth / 2, kRenderHeight / 2, 8);
    passes->radialBlur();
    EXPECT_EQ(GLContext::readPixel(kCentreX, kCentreY)[0], 255);
    // 8 px zoomed by at most 1.34 stays within 6 px of the centre.
    for (int dx : {-12, 12})
        EXPECT_EQ(GLContext::readPixel(kCentreX + dx, kCentreY)[0], 0) << dx;
    for (int dy : {-12, 12})
        EXPECT_EQ(GLContext::readPixel(kCentreX, kCentreY + dy)[0], 0) << dy;
}

TEST_P(RadialBlurPass, RadialBlurSpreadsEdgeDotOutward)
{
    constexpr int kDotOffset = 388;  // px right of the centre
    drawDot(kRenderWidth / 2 + kDotOffset, kRenderHeight / 2, 4);
    passes->radialBlur();
    const int dotX = kCentreX + kDotOffset;
    EXPECT_EQ(GLContext::readPixel(dotX, kCentreY)[0], 255);
    // Layer i lands at 388 / (1 - 0.018 i): echoes between the dot and the right edge.
    int litOutside = 0;
    for (int x = dotX + 6; x < kRenderWidth; ++x)
        litOutside += GLContext::readPixel(x, kCentreY)[0] > 10;
    EXPECT_GT(litOutside, 40);
    // Echoes further out are fainter: layer 1 versus layer 12.
    const int near = kCentreX + static_cast<int>(kDotOffset / (1 - 0.018f * 1));
    const int far = kCentreX + static_cast<int>(kDotOffset / (1 - 0.018f * 12));
    EXPECT_GT(GLContext::readPixel(near, kCentreY)[0], GLContext::readPixel(far, kCentreY)[0]);
    EXPECT_GT(GLContext::readPixel(far, kCentreY)[0], 0);
    // Nothing moves inward, nor off the dot's row.
    for (int x = kCentreX; x < dotX - 4; x += 3)
        ASSERT_EQ(GLContext::readPixel(x, kCentreY)[0], 0) << x;
    EXPECT_EQ(GLContext::readPixel(dotX + 40, kCentreY + 10)[0], 0);
}

// The fast version draws the reference picture to the level, on every test picture.
TEST(RadialBlurPassPaths, FastVersionDrawsTheReferencePicture)
{
    REQUIRE_GL();
    TestPasses passes;
    expectFastDrawsTheReference(passes, {
        {"radialBlur", [&passes] { passes.radialBlur(); }, 0.0f},
    });
}

BOTH_PATHS_INSTANTIATE(RadialBlurPass);

}  // namespace
