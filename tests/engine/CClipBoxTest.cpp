#include <gtest/gtest.h>

#include "engine/CClipBox.h"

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
    wide.widen(0.1f, 0.1f);
    CClipBox right;
    const float r[4] = {0.45f, -0.3f, 0, 1};
    right.add(r);
    EXPECT_TRUE(wide.mayMeet(right)) << "widened by 0.1";

    // A point on or behind the eye plane cannot be placed: the box covers everything.
    CClipBox behind;
    const float eye[4] = {5, 5, 0, 0}, far[4] = {0.9f, 0.9f, 0, 1};
    behind.add(far);
    behind.add(eye);
    EXPECT_TRUE(behind.coversEverything());
    EXPECT_TRUE(behind.mayMeet(right));
    EXPECT_TRUE(right.mayMeet(behind));
}

TEST(CClipBox, PixelsHoldTheBoxRoundedOutwardAndClamped)
{
    // Two points at w = 2: x -0.5..0.25, y 0.1..0.6 of a 1024x512 viewport.
    const float a[4] = {-1.0f, 0.2f, 0, 2}, b[4] = {0.5f, 1.2f, 0, 2};
    CClipBox box;
    box.add(a);
    box.add(b);
    struct Case
    {
        const char *what;
        CClipBox box;
        int margin;
        ScreenRect expected;
    };
    CClipBox offRight;  // x 0.9..1.5: clamped at the viewport's right edge
    const float c[4] = {0.9f, -0.2f, 0, 1}, d[4] = {1.5f, 0.0f, 0, 1};
    offRight.add(c);
    offRight.add(d);
    CClipBox behindEye;  // a point on the eye plane makes the box cover everything
    const float eye[4] = {0, 0, 0, 0};
    behindEye.add(eye);
    const Case cases[] = {
        {"box", box, 0, {256, 281, 384, 129}},  // (x+1)/2*1024: 256..640; (y+1)/2*512: 281.6..409.6
        {"box and margin", box, 3, {253, 278, 390, 135}},
        {"past the right edge", offRight, 2, {970, 202, 54, 56}},  // 972.8..1280 and 204.8..256
        {"empty", CClipBox(), 2, {0, 0, 0, 0}},
        {"everything", behindEye, 2, {0, 0, 1024, 512}},
    };
    for (const Case &k : cases) {
        const ScreenRect r = k.box.pixels(1024, 512, k.margin);
        EXPECT_EQ(r.x, k.expected.x) << k.what;
        EXPECT_EQ(r.y, k.expected.y) << k.what;
        EXPECT_EQ(r.width, k.expected.width) << k.what;
        EXPECT_EQ(r.height, k.expected.height) << k.what;
    }
}

TEST(CClipBox, AnObjectBoxAddsItsCornersUnlessWhollyOutsideTheView)
{
    // A plain perspective-like transform: clip = (x, y, z, -z), the eye looking down -z.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, 0, 0, 0, 0};
    struct Case
    {
        const char *what;
        float lower[3], upper[3];
        bool empty, everything;
        ScreenRect pixels;  // of a 100x100 viewport, no margin
    };
    const Case cases[] = {
        // x/-z and y/-z from -0.5 to 0.5 at z = -2 (nearer corners at z = -1 spread it to -1..1).
        {"in view", {-1, -1, -2}, {1, 1, -2}, false, false, {25, 25, 50, 50}},
        {"wholly left of the view", {-9, -1, -2}, {-5, 1, -1}, true, false, {0, 0, 0, 0}},
        {"wholly behind the eye", {-1, -1, 1}, {1, 1, 2}, true, false, {0, 0, 0, 0}},
        {"through the eye plane", {-1, -1, -2}, {1, 1, 1}, false, true, {0, 0, 100, 100}},
    };
    for (const Case &k : cases) {
        CClipBox box;
        box.addBox(m, k.lower, k.upper);
        EXPECT_EQ(box.isEmpty(), k.empty) << k.what;
        EXPECT_EQ(box.coversEverything(), k.everything) << k.what;
        const ScreenRect r = box.pixels(100, 100, 0);
        EXPECT_EQ(r.x, k.pixels.x) << k.what;
        EXPECT_EQ(r.y, k.pixels.y) << k.what;
        EXPECT_EQ(r.width, k.pixels.width) << k.what;
        EXPECT_EQ(r.height, k.pixels.height) << k.what;
    }
}
