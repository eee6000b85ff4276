/*
 * Checks that adding the frame onto itself a number of times brightens it by the expected amount.
 * The parameterised test compares one centre pixel with a calculated level, and the plain test has
 * the fast version compared with the reference picture.
 */
#include "support/PassPictures.h"

#include "support/GLState.h"

namespace {

using namespace PassPictures;

class FrameRepeatPass : public BothPaths
{
};

TEST_P(FrameRepeatPass, AddFrameRepeatedBrightensBySaturatingSum)
{
    struct Case { int count; float alpha; float grey; int expected; };
    // Expected grey is grey + count x alpha x grey: 0.3 + 2 x 0.5 x 0.3 = 0.6, while 0.7 gives 1.4
    // and clamps to 255. A zero or negative count, or zero alpha, must leave the frame unchanged.
    const Case cases[] = {
        {2, 0.5f, 0.3f, level(0.6f)},
        {2, 0.5f, 0.7f, 255},
        {0, 0.5f, 0.3f, level(0.3f)},
        {-3, 0.5f, 0.3f, level(0.3f)},
        {3, 0.0f, 0.3f, level(0.3f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.alpha << " on " << c.grey);
        GLContext::fillRenderArea(c.grey, c.grey, c.grey);
        passes->addFrameRepeated(c.count, c.alpha);
        auto p = GLContext::readPixel(kCentreX, kCentreY);
        EXPECT_NEAR(p[1], c.expected, kTolerance);
        // The letterbox is not touched.
        EXPECT_EQ(GLContext::readPixel(kCentreX, 5)[1], 0);
    }
}

// The fast version draws the reference picture to the level, on every test picture.
TEST(FrameRepeatPassPaths, FastVersionDrawsTheReferencePicture)
{
    REQUIRE_GL();
    TestPasses passes;
    expectFastDrawsTheReference(passes, {
        {"addFrameRepeated(2, 0.37)", [&passes] { passes.addFrameRepeated(2, 0.37f); }, 0.0f},
        {"addFrameRepeated(3, 0.3)", [&passes] { passes.addFrameRepeated(3, 0.3f); }, 0.0f},
        {"addFrameRepeated(0, 0.5)", [&passes] { passes.addFrameRepeated(0, 0.5f); }, 0.0f},
    });
}

BOTH_PATHS_INSTANTIATE(FrameRepeatPass);

}  // namespace
