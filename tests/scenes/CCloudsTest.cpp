#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "SceneFrames.h"
#include "engine/CEngine.h"
#include "scenes/CClouds.h"
#include "support/GLContext.h"
#include "support/SceneFrame.h"

using SceneFrames::clearBeat;
using SceneFrames::fireBeat;

namespace {

constexpr float kPathTolerance = 1e-4f;  // world units

class Clouds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        clouds = std::make_unique<CClouds>();
        clearBeat();
    }

    // One frame at local time t and show clock, stepMs after the previous one; beat 0 for none.
    // The timeline time plays no part.
    void frame(int t, int showClock, int beat, int stepMs = 10)
    {
        if (beat)
            fireBeat(beat);
        else
            clearBeat();
        SceneFrames::renderAt(*clouds, t, t, showClock, stepMs);
    }

    std::unique_ptr<CClouds> clouds;
};

}  // namespace

TEST_F(Clouds, ParticlesFillTheCubeWithWholeNumbers)
{
    for (int i = 0; i < kCloudParticles; ++i) {
        const CVector3 &p = clouds->getParticle(i);
        for (float c : {p.x, p.y, p.z}) {
            ASSERT_GE(c, -512.0f) << i;
            ASSERT_LE(c, 511.0f) << i;
            ASSERT_EQ(c, static_cast<float>(static_cast<int>(c))) << i;
        }
    }
}

TEST_F(Clouds, ImageSwitchNeedsBeatOneEarlyInTheSceneAndTheShow)
{
    struct Case
    {
        int t, showClock, beat;
        bool switches;
    };
    const Case cases[] = {
        {14999, 99999, 1, true},
        {15000, 99999, 1, false},
        {14999, 100000, 1, false},
        {1000, 50000, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " clock " << c.showClock << " beat " << c.beat);
        clouds = std::make_unique<CClouds>();
        frame(c.t, c.showClock, c.beat);
        EXPECT_EQ(clouds->getImageIndex(), c.switches ? 0 : -1);
        EXPECT_EQ(clouds->shownImageSlot(), c.switches ? 0 : -1);
        EXPECT_EQ(clouds->getCameraTimeOffset(), c.switches ? 2000.0f : 0.0f);
        EXPECT_EQ(clouds->isBeatFlashIdle(), !c.switches);
        if (c.switches) {
            EXPECT_FLOAT_EQ(clouds->getImageAlpha(), 0.996f);  // faded once at frame factor 1
        }
    }
}

TEST_F(Clouds, ImageFadesOnlyBeforeShowClock100000)
{
    frame(1000, 50000, 1);
    ASSERT_FLOAT_EQ(clouds->getImageAlpha(), 0.996f);
    frame(1000, 100000, 0);
    EXPECT_FLOAT_EQ(clouds->getImageAlpha(), 0.996f);
    frame(1000, 99999, 0);
    EXPECT_FLOAT_EQ(clouds->getImageAlpha(), 0.992f);
}

TEST_F(Clouds, NinthSwitchShowsNoImage)
{
    for (int i = 0; i < kCloudTextImages; ++i) {
        frame(1000, 50000, 1);
        EXPECT_EQ(clouds->shownImageSlot(), i);
    }
    frame(1000, 50000, 1);
    EXPECT_EQ(clouds->getImageIndex(), 8);
    EXPECT_EQ(clouds->shownImageSlot(), -1);
    EXPECT_EQ(clouds->getCameraTimeOffset(), 18000.0f);  // the switch itself still happens
}

TEST_F(Clouds, LogoOpensWithOneFlashAfterShowClock176000)
{
    const std::pair<int, bool> cases[] = {{176000, false}, {176001, true}, {176099, true}, {176100, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        clouds = std::make_unique<CClouds>();
        frame(20000, c.first, 0);
        EXPECT_EQ(clouds->isBeatFlashIdle(), !c.second);
    }

    // A running flash is not restarted by the later frames of the window.
    clouds = std::make_unique<CClouds>();
    frame(20000, 176001, 0);
    frame(20000, 176050, 0);
    EXPECT_FLOAT_EQ(clouds->getBeatFlashAlpha(), 0.94f);  // two fades at frame factor 1
}

TEST_F(Clouds, LogoIsAddedOverThePicture)
{
    frame(20000, 176000, 0);
    const SceneFrame::Stats without = SceneFrame::measure();
    // Past the flash window, so only the logo differs.
    frame(20000, 176200, 0);
    const SceneFrame::Stats with = SceneFrame::measure();
    EXPECT_TRUE(clouds->isBeatFlashIdle());
    EXPECT_GT(with.mean, without.mean + 1.0);
    EXPECT_EQ(with.letterboxMax, 0);
}

TEST_F(Clouds, CameraOffsetIs15000PastLocalTime100000)
{
    frame(1000, 50000, 1);
    ASSERT_EQ(clouds->getCameraTimeOffset(), 2000.0f);
    frame(100000, 120000, 0);
    EXPECT_EQ(clouds->getCameraTimeOffset(), 2000.0f);
    frame(100001, 120000, 0);
    EXPECT_EQ(clouds->getCameraTimeOffset(), 15000.0f);
    const CCamera expected = CClouds::cameraPath(100001, 15000);
    EXPECT_NEAR(clouds->getCamera().eye.x, expected.eye.x, kPathTolerance);
    EXPECT_NEAR(clouds->getCamera().eye.z, expected.eye.z, kPathTolerance);
    EXPECT_NEAR(clouds->getCamera().centre.y, expected.centre.y, kPathTolerance);
    // The switch's own frame still uses the old offset; the jump shows in the next one.
    clouds = std::make_unique<CClouds>();
    frame(3000, 50000, 1);
    EXPECT_NEAR(clouds->getCamera().eye.x, CClouds::cameraPath(3000, 0).eye.x, kPathTolerance);
    frame(3000, 50000, 0);
    EXPECT_NEAR(clouds->getCamera().eye.x, CClouds::cameraPath(3000, 2000).eye.x, kPathTolerance);
}

TEST_F(Clouds, RendersTheCloudInsideTheLetterbox)
{
    // A dark picture of small sprites: lower bounds than for the lit scenes, still zero when black or flat.
    constexpr double kMinMean = 1.0;       // luminance levels
    constexpr double kMinDeviation = 3.0;  // luminance levels
    struct Shot
    {
        const char *name;
        int t, showClock;
    };
    // The glowed and blurred cloud at two moments, the plain cloud, and the logo over it.
    const Shot shots[] = {
        {"cloud", 500, 30000}, {"turned", 12000, 41500}, {"late", 9000, 150000}, {"logo", 9000, 180000},
    };
    for (const Shot &s : shots) {
        SCOPED_TRACE(s.name);
        frame(s.t, s.showClock, 0, 1000);  // long enough for the logo's flash to fade within the frame
        const SceneFrame::Stats stats = SceneFrame::measure();
        EXPECT_GT(stats.mean, kMinMean);
        EXPECT_GT(stats.deviation, kMinDeviation);
        EXPECT_EQ(stats.letterboxMax, 0);
    }
}

TEST(CClouds, CameraPathFollowsItsSinesWithTheOffsetOnAllButTheCentresHeight)
{
    struct Case
    {
        int t;
        float offset;
    };
    for (const Case &c : {Case{0, 0}, Case{3000, 2000}, Case{14000, 16000}, Case{100001, 15000}}) {
        const double t = c.t;
        const double T = static_cast<float>(c.t) + c.offset;  // a float sum
        const CCamera camera = CClouds::cameraPath(c.t, c.offset);
        const std::string what = "t " + std::to_string(c.t) + " offset " + std::to_string(c.offset);
        const double tolerance = 5e-3;
        EXPECT_NEAR(camera.eye.x, 155 * std::sin(T / 8000), tolerance) << what;
        EXPECT_NEAR(camera.eye.y, 155 * std::sin(T / 3000), tolerance) << what;
        EXPECT_NEAR(camera.eye.z, 255 * std::sin(T / 5500), tolerance) << what;
        EXPECT_NEAR(camera.centre.x, 20 * std::sin(T / 800), tolerance) << what;
        EXPECT_NEAR(camera.centre.y, 105 * std::sin(t / 7000), tolerance) << what;
        EXPECT_NEAR(camera.centre.z, 255 * std::sin(T / 4000) + 60, tolerance) << what;
        EXPECT_EQ(camera.up.x, 0.0f) << what;
        EXPECT_EQ(camera.up.y, 1.0f) << what;
        EXPECT_EQ(camera.up.z, 0.0f) << what;
    }
}
