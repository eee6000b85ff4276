/*
 * Checks how CClipBox sorts points against the view volume and whether the screen rectangles grown
 * from added points overlap. Points come as x, y, z, w, so a screen position is x / w, y / w.
 */
#include <gtest/gtest.h>

#include "scenes/CClipBox.h"

namespace {

// Bits of CClipBox::outcode, one per plane of the view volume.
constexpr int kRight = 1, kLeft = 2, kTop = 4, kBottom = 8, kFar = 16, kNear = 32;

}  // namespace

TEST(CClipBox, OutcodeNamesThePlanesAPointLiesBeyond)
{
    struct Case
    {
        const char *what;
        float clip[4];
        int code;
    };
    // A coordinate equal to w is still inside; only going beyond it sets a bit. With w = -1 the
    // limits swap: x = 0 lies above w and below -w, so right and left are set together, while z =
    // -1.2 is below w and leaves far clear.
    const Case cases[] = {
        {"centre", {0, 0, 0, 1}, 0},
        {"on the right edge", {2, 0, 0, 2}, 0},
        {"right", {3, 0, 0, 2}, kRight},
        {"left and below", {-3, -2.5f, 0, 2}, kLeft | kBottom},
        {"above", {0, 2.5f, 0, 2}, kTop},
        {"beyond the far plane", {0, 0, 2.5f, 2}, kFar},
        {"in front of the near plane", {0, 0, -2.5f, 2}, kNear},
        {"behind the eye", {0, 0, -1.2f, -1}, kRight | kLeft | kTop | kBottom | kNear},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CClipBox::outcode(c.clip), c.code) << c.what;
}

TEST(CClipBox, BoxesMeetWhereTheirScreenRectanglesOverlap)
{
    // A box over x 0.2..0.4, y -0.5..-0.1 from two points given at w = 2.
    const float a1[4] = {0.4f, -1.0f, 0, 2}, a2[4] = {0.8f, -0.2f, 0, 2};
    CClipBox box;
    EXPECT_FALSE(box.mayMeet(box)) << "empty";
    box.add(a1);
    box.add(a2);
    struct Case
    {
        const char *what;
        float x, y;  // one point at w = 1
        bool meets;
    };
    // Edges count as overlap: (0.4, -0.1) is exactly a2 divided by its w of 2.
    const Case cases[] = {
        {"inside", 0.3f, -0.3f, true},
        {"on the corner", 0.4f, -0.1f, true},
        {"right of it", 0.45f, -0.3f, false},
        {"above it", 0.3f, 0.0f, false},
        {"left and below", 0.1f, -0.6f, false},
    };
    for (const Case &c : cases) {
        CClipBox point;
        const float p[4] = {c.x, c.y, 0, 1};
        point.add(p);
        EXPECT_EQ(box.mayMeet(point), c.meets) << c.what;
        EXPECT_EQ(point.mayMeet(box), c.meets) << c.what;
    }

    CClipBox wide = box;
    // The right edge moves from 0.4 to 0.5, so x = 0.45, rejected above, now meets.
    wide.widen(0.1f, 0.1f);
    CClipBox right;
    const float r[4] = {0.45f, -0.3f, 0, 1};
    right.add(r);
    EXPECT_TRUE(wide.mayMeet(right)) << "widened by 0.1";

    // A point on or behind the eye plane cannot be placed: the box covers everything.
    CClipBox behind;
    const float eye[4] = {5, 5, 0, 0}, far[4] = {0.9f, 0.9f, 0, 1};
    // The placeable point goes in first, so the w = 0 point has to override a rectangle that
    // already exists.
    behind.add(far);
    behind.add(eye);
    EXPECT_TRUE(behind.coversEverything());
    EXPECT_TRUE(behind.mayMeet(right));
    EXPECT_TRUE(right.mayMeet(behind));
}
