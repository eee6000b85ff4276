#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "demo/CMusic.h"
#include "engine/CCamera.h"
#include "engine/CEngine.h"
#include "scenes/CFlyby.h"
#include "support/GLContext.h"
#include "support/SceneFrame.h"

namespace {

struct Vec
{
    float x, y, z;
};

void expectNear(const CVector3 &actual, const Vec &expected, const std::string &what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3) << what;
}

// Steps the engine's beat clock on timeline time until it signals wanted (1 to 4) on this frame.
void advanceMusicToBeat(int wanted)
{
    static int timelineMs = 0;
    CMusic *music = CEngine::instance()->music;
    for (int i = 0; i < 1000; ++i) {
        timelineMs += 250;
        music->update(timelineMs);
        if (music->getBeat() == wanted)
            return;
    }
    FAIL() << "no beat " << wanted;
}

}  // namespace

TEST(CFlyby, CameraFliesTowardsTheBallWithTheCutOnEyeXOnly)
{
    struct Case
    {
        int t, offset;
        Vec eye, centre, up;
    };
    const Case cases[] = {
        {0, 0, {-15.8935f, 10.0f, -20.6864f}, {5.0f, 5.0f, 0.0f}, {0.0f, 0.1f, 0.2f}},
        {1500, 11000, {-58.7678f, 10.0f, 13.9069f}, {24.1770f, 8.4082f, 28.7655f}, {0.0f, 0.78164f, 0.67943f}},
        // sin(3.5) < 0: the up vector takes its absolute value.
        {7000, 0, {67.6724f, 10.0f, 62.6446f}, {33.9234f, 3.2461f, 43.3852f}, {0.0f, 0.45078f, 0.92309f}},
    };
    for (const Case &c : cases) {
        CCamera camera;
        CFlyby::cameraAt(c.t, c.offset, &camera);
        const std::string at = "t " + std::to_string(c.t) + " offset " + std::to_string(c.offset);
        expectNear(camera.eye, c.eye, "eye at " + at);
        expectNear(camera.centre, c.centre, "centre at " + at);
        expectNear(camera.up, c.up, "up at " + at);
        expectNear(CFlyby::targetAt(c.t), c.centre, "ball at " + at);
    }
}

TEST(CFlyby, OnlyTheFirstBeatOfTheBarFlashesAndCuts)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CFlyby>();
    for (int beat : {0, 2, 3, 4}) {
        scene->onBeat(beat);
        EXPECT_EQ(scene->getCameraTimeOffset(), 0) << "beat " << beat;
        EXPECT_TRUE(scene->isBeatFlashIdle()) << "beat " << beat;
    }
    scene->onBeat(1);
    EXPECT_EQ(scene->getCameraTimeOffset(), 11000);
    EXPECT_FALSE(scene->isBeatFlashIdle());
    EXPECT_FLOAT_EQ(scene->getBeatFlashAlpha(), 1.0f);
}

TEST(CFlyby, DrawFollowsTheMusicsBeatClock)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CFlyby>();
    CMusic *music = CEngine::instance()->music;

    advanceMusicToBeat(1);
    SceneFrame::render(scene.get(), 100, 100);
    EXPECT_EQ(scene->getCameraTimeOffset(), 11000);
    EXPECT_FALSE(scene->isBeatFlashIdle());

    // 400 ms of engine clock: the flash fades out on this frame.
    music->update(0);
    SceneFrame::render(scene.get(), 110, 110, 400);
    EXPECT_TRUE(scene->isBeatFlashIdle());

    for (int beat : {2, 3, 4}) {
        advanceMusicToBeat(beat);
        SceneFrame::render(scene.get(), 120, 120);
        EXPECT_EQ(scene->getCameraTimeOffset(), 11000) << "beat " << beat;
        EXPECT_TRUE(scene->isBeatFlashIdle()) << "beat " << beat;
    }
    advanceMusicToBeat(1);
    SceneFrame::render(scene.get(), 130, 130);
    EXPECT_EQ(scene->getCameraTimeOffset(), 22000);
    EXPECT_FALSE(scene->isBeatFlashIdle());
    music->update(0);  // leave no beat pending for later tests
}

TEST(CFlyby, BoardsTurnToIceOnTheFrameAfter16000)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CFlyby>();
    struct Case
    {
        int localMs;
        float texturedAfter;
    };
    for (const Case &frame : {Case{0, 0.0f}, Case{16000, 0.0f}, Case{16010, 1.0f}, Case{0, 1.0f}}) {
        SceneFrame::render(scene.get(), frame.localMs, frame.localMs);
        EXPECT_EQ(scene->getBoardTextured(), frame.texturedAfter) << "after the frame at " << frame.localMs;
    }
}

TEST(CFlyby, TiledBallBandsTilesAndThePointCase)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CFlyby>();
    struct Case
    {
        const char *what;
        double radius;
        int count;
        CFlyby::BallCount drawn;
    };
    const Case cases[] = {
        {"the show's ball: 12 bands of 26", 5.0, 25, {12, 312, 1248, 0}},
        {"negative count taken by absolute value", 5.0, -25, {12, 312, 1248, 0}},
        {"negative radius taken by absolute value", -5.0, 25, {12, 312, 1248, 0}},
        {"even count", 1.0, 4, {2, 10, 40, 0}},
        {"count below 4: a point", 5.0, 3, {0, 0, 0, 1}},
        {"radius 0: a point", 0.0, 25, {0, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_GEN_S);
        const CFlyby::BallCount drawn = scene->drawTiledBall(c.radius, c.count);
        EXPECT_EQ(drawn.bands, c.drawn.bands) << c.what;
        EXPECT_EQ(drawn.tiles, c.drawn.tiles) << c.what;
        EXPECT_EQ(drawn.triangles, c.drawn.triangles) << c.what;
        EXPECT_EQ(drawn.points, c.drawn.points) << c.what;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << c.what;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S)) << c.what;
    }
}

TEST(CFlyby, DrawsALitPictureInsideTheLetterbox)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CFlyby>();
    // Plain boards, then the ice boards after the flash at 16000.
    for (int localMs : {1000, 9000, 18000}) {
        const SceneFrame::Stats stats = SceneFrame::settleAndMeasure(scene.get(), localMs, localMs);
        EXPECT_GT(stats.mean, 10.0) << "black at " << localMs;
        EXPECT_GT(stats.deviation, 10.0) << "flat at " << localMs;
        EXPECT_EQ(stats.letterboxMax, 0) << "letterbox not black at " << localMs;
    }
}
