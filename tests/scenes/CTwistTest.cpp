/*
 * Checks the CTwist scene at two levels. The static functions for the title rectangle, the camera
 * and the ring points are compared with worked numbers or with the formula written out again in
 * double precision, and need no GL context. The remaining tests build a scene on a real context
 * and look at the texture generation state, the title phase and the rendered picture. Scene
 * objects keep their phase from frame to frame, so the order of the frames in those tables is part
 * of the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/CCamera.h"
#include "scenes/CTwist.h"
#include "support/GLContext.h"
#include "support/SceneFrame.h"

TEST(CTwist, TitleRisesAndPulsesOnlyLateInTheShow)
{
    struct Case
    {
        const char *what;
        // Two separate clocks: t alone drives the rise, while timelineMs decides whether the pulse
        // applies at all.
        int t, timelineMs;
        float band1;
        CTwist::TitleRect rect;
    };
    // The rise is y = 512 - 0.08 t, so t 1000 gives 432. Past 95000 both sides grow by 40 x
    // 20^band1 and the corner moves back by half of that, which keeps the centre in place. For
    // band 0.5 the growth is 178.89: width 202 + 178.89 truncates to 380, and x is 410 - 89.44 =
    // 320.56, truncated to 320. Halving an already truncated 178 would give 321 instead.
    const Case cases[] = {
        {"t 0: top edge at the bottom of the screen", 0, 0, 0.0f, {410, 512, 202, 615}},
        {"t 6400: top edge at the top", 6400, 6400, 0.0f, {410, 0, 202, 615}},
        {"rising 80 units per second", 1000, 1000, 0.0f, {410, 432, 202, 615}},
        {"timeline 95000: no pulse yet", 0, 95000, 0.0f, {410, 512, 202, 615}},
        {"timeline 95000 ignores the band", 0, 95000, 1.0f, {410, 512, 202, 615}},
        {"timeline 95001, silent band: 40 larger", 0, 95001, 0.0f, {390, 492, 242, 655}},
        {"timeline 95001, full band: 800 larger", 0, 95001, 1.0f, {10, 112, 1002, 1415}},
        {"half band: 40 x sqrt(20), truncated", 1000, 96000, 0.5f, {320, 342, 380, 793}},
    };
    for (const Case &c : cases) {
        const CTwist::TitleRect r = CTwist::titleRectAt(c.t, c.timelineMs, c.band1);
        EXPECT_EQ(r.x, c.rect.x) << c.what;
        EXPECT_EQ(r.y, c.rect.y) << c.what;
        EXPECT_EQ(r.width, c.rect.width) << c.what;
        EXPECT_EQ(r.height, c.rect.height) << c.what;
    }
}

TEST(CTwist, CameraLooksFromBehindWithTheCentreSwaying)
{
    CCamera camera;
    // The sway is 2 sin(t / 2000), so 3000 ms gives the angle 1.5 and 0 ms gives no offset.
    CTwist::cameraAt(3000, &camera);  // 2 sin(1.5)
    EXPECT_FLOAT_EQ(camera.eye.z, -60.0f);
    EXPECT_NEAR(camera.centre.y, 1.99499f, 1e-4);
    EXPECT_FLOAT_EQ(camera.up.y, 1.0f);
    CTwist::cameraAt(0, &camera);
    EXPECT_FLOAT_EQ(camera.centre.y, 0.0f);
}

// Ring k at angle step a (degrees) and time t: radius r(k, a) around the swaying centre, turned by the
// twist m(k); the angles use 3.14521 where pi would stand.
TEST(CTwist, RingPointsFollowRadiusTwistAndSway)
{
    constexpr double kK = 3.14521;
    struct Case
    {
        int k, a, t;
    };
    // The cases include ring -1, which lies before the first counted ring, and 360 degrees, the
    // closing step of a ring.
    for (const Case &c : {Case{0, 0, 0}, Case{-1, 90, 1234}, Case{57, 215, 20000}, Case{119, 360, 98765},
                          Case{30, 5, 400000}}) {
        // Copied to double so that the divisions below keep their fractions; in int, 1234 / 2000
        // would be 0.
        const double k = c.k, a = c.a, t = c.t;
        const double phi = k * 3 * kK * 2 / 120;
        const double cx = 3 * std::sin(t / 2000 + phi);
        const double m = 12.28 * std::sin(t / 5000 + 0.01 * k) + 3.14 * std::sin(t / 8000 + 0.02 * k);
        const double r = 2 * std::sin(t / 300 + phi) + 5 - std::sin(t / 800 + phi) +
                         3 * std::fabs(std::sin(t / 800 + a * 4 * kK * 2 / 360)) +
                         4 * std::fabs(std::sin(t / 1100 + a * 5 * kK * 2 / 360));
        // The angle is rounded to float before the twist is added, and only then used in double.
        const double theta = static_cast<float>(a * 0.01747338888888889);
        const CVector3 p = CTwist::ringPoint(c.k, c.a, c.t);
        const std::string what = "ring " + std::to_string(c.k) + ", a " + std::to_string(c.a) + ", t " +
                                 std::to_string(c.t);
        // x and z get a tolerance because the expected values are computed in double; y is the
        // ring number itself and must be exact.
        EXPECT_NEAR(p.x, r * std::cos(theta + m) + cx, 1e-3) << what;
        EXPECT_EQ(p.y, static_cast<float>(c.k)) << what;
        EXPECT_NEAR(p.z, r * std::sin(theta + m), 1e-3) << what;
    }
}

// The fast figure's corners, computed in bulk, are ringPoint's to the bit: the paths draw the same vertices.
TEST(CTwist, FigureCornersAreTheRingPointsExactly)
{
    // Row 0 holds ring -1, so ring k is found in row k + 1.
    static CVector3 corners[CTwist::kRingCount + 1][CTwist::kSteps + 1];
    for (const int t : {0, 16010, 27000, 30500, 53999, 400000}) {
        CTwist::figureCorners(t, corners);
        // Mismatches are counted and reported once per time, so a broken formula does not print a
        // line for every corner.
        int differing = 0;
        for (int k = -1; k < CTwist::kRingCount; ++k)
            for (int step = 0; step <= CTwist::kSteps; ++step) {
                // Integer arithmetic: each step stands for a whole number of degrees, from 0 up to
                // and including 360.
                const CVector3 p = CTwist::ringPoint(k, step * 360 / CTwist::kSteps, t);
                const CVector3 &c = corners[k + 1][step];
                differing += c.x != p.x || c.y != p.y || c.z != p.z;
            }
        EXPECT_EQ(differing, 0) << "corners differing at t " << t;
    }
}

TEST(CTwist, ConstructionSetsSphereMappingForTheWholeShow)
{
    REQUIRE_GL();
    // Other modes are set first, so the test fails if the constructor leaves either coordinate
    // untouched.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    auto scene = std::make_unique<CTwist>();
    GLint s = 0, t = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &s);
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &t);
    EXPECT_EQ(s, GL_SPHERE_MAP);
    EXPECT_EQ(t, GL_SPHERE_MAP);
    EXPECT_EQ(scene->getTitlePhase(), 1.0f);
}

TEST(CTwist, FlashEndsTheTitlePhaseOnTheFrameAfter16000)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CTwist>();
    struct Case
    {
        int localMs;
        float phaseAfter;
    };
    // One scene runs through all six frames. 16000 itself still belongs to the title, 16010 ends
    // it, and going back to 0 does not bring the title phase back.
    for (const Case &frame : {Case{0, 1.0f}, Case{15990, 1.0f}, Case{16000, 1.0f}, Case{16010, 0.0f},
                              Case{0, 0.0f}, Case{20000, 0.0f}}) {
        SceneFrame::render(scene.get(), frame.localMs, frame.localMs);
        EXPECT_EQ(scene->getTitlePhase(), frame.phaseAfter) << "after the frame at " << frame.localMs;
    }
}

TEST(CTwist, DrawsALitPictureInsideTheLetterbox)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CTwist>();
    struct Case
    {
        const char *what;
        int localMs, timelineMs;
        double minMean;  // grey level 0..255; the title phase is a dark sky with one strip of light
    };
    // The title cases must come first, since the same scene is used throughout and its title phase
    // does not return once a frame past 16000 is drawn.
    const Case cases[] = {
        {"title rising", 3000, 3000, 3.0},
        {"title pulsing late in the show", 4000, 99000, 3.0},
        {"figure and credits", 18500, 18500, 10.0},
        {"figure and the last credits", 46000, 46000, 10.0},
    };
    for (const Case &c : cases) {
        const SceneFrame::Stats stats = SceneFrame::settleAndMeasure(scene.get(), c.localMs, c.timelineMs);
        EXPECT_GT(stats.mean, c.minMean) << "black: " << c.what;
        // The mean alone would accept an evenly grey screen; the deviation demands contrast as
        // well.
        EXPECT_GT(stats.deviation, 10.0) << "flat: " << c.what;
        EXPECT_EQ(stats.letterboxMax, 0) << "letterbox not black: " << c.what;
    }
}
