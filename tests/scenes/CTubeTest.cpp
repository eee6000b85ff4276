#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneFrames.h"
#include "engine/CEngine.h"
#include "scenes/CTube.h"
#include "support/GLContext.h"
#include "support/SceneFrame.h"

using SceneFrames::clearBeat;
using SceneFrames::fireBeat;
using SceneFrames::renderAt;

namespace {

constexpr int kRoomTimeline = 50000;  // ms, a timeline time that shows the room
constexpr int kShowClock = 1000;      // ms; the tube reads only the frame factor from it
constexpr float kPathTolerance = 1e-4f;  // world units

class Tube : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        // The whole show's texgen mode (set once by another scene's constructor).
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        tube = std::make_unique<CTube>();
        clearBeat();
    }

    // One frame at local time t and timeline time, stepMs of show clock after the last; beat 0 for none.
    void frame(int t, int timeline, int beat, int stepMs = 10)
    {
        if (beat)
            fireBeat(beat);
        else
            clearBeat();
        renderAt(*tube, t, timeline, kShowClock, stepMs);
    }

    std::unique_ptr<CTube> tube;
};

void expectCamera(const CCamera &actual, const CCamera &expected)
{
    EXPECT_NEAR(actual.eye.x, expected.eye.x, kPathTolerance);
    EXPECT_NEAR(actual.eye.y, expected.eye.y, kPathTolerance);
    EXPECT_NEAR(actual.eye.z, expected.eye.z, kPathTolerance);
    EXPECT_NEAR(actual.centre.x, expected.centre.x, kPathTolerance);
    EXPECT_NEAR(actual.centre.y, expected.centre.y, kPathTolerance);
    EXPECT_NEAR(actual.centre.z, expected.centre.z, kPathTolerance);
}

// What GL receives from draw, as GL_3D feedback tokens and window coordinates.
std::vector<GLfloat> feedback(const std::function<void()> &draw)
{
    constexpr GLsizei kSize = 1 << 21;
    constexpr double kHalfBox = 100.0;  // world units; holds every figure drawn here
    std::vector<GLfloat> buffer(kSize);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-kHalfBox, kHalfBox, -kHalfBox, kHalfBox, -kHalfBox, kHalfBox);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glFeedbackBuffer(kSize, GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    buffer.resize(used > 0 ? used : 0);
    return buffer;
}

struct Counts
{
    int points, quads, triangles, lineStrips;
};

Counts counts(const CTube &tube)
{
    return {tube.getPrimitiveCount(GL_POINTS), tube.getPrimitiveCount(GL_QUADS),
            tube.getPrimitiveCount(GL_TRIANGLES), tube.getPrimitiveCount(GL_LINE_STRIP)};
}

}  // namespace

TEST_F(Tube, FiguresOpenOnePrimitivePerPatchOrCell)
{
    struct Case
    {
        const char *name;
        std::function<void(CTube &)> draw;
        Counts expected;
    };
    const Case cases[] = {
        // 8 bands of 17 patches, each one quad and one batch of four wall triangles.
        {"patch ball 16", [](CTube &t) { t.drawPatchBall(0, 0, 0, 10, 16); }, {0, 136, 136, 0}},
        {"patch ball 4", [](CTube &t) { t.drawPatchBall(0, 0, 0, 10, 4); }, {0, 10, 10, 0}},
        {"patch ball 5, odd", [](CTube &t) { t.drawPatchBall(0, 0, 0, 10, 5); }, {0, 12, 12, 0}},
        {"patch ball -16", [](CTube &t) { t.drawPatchBall(0, 0, 0, 10, -16); }, {0, 136, 136, 0}},
        {"sphere 38", [](CTube &t) { t.drawDisplacedSphere(0, 0, 0, 15, 38, GL_QUADS); }, {0, 741, 0, 0}},
        {"wire sphere 58",
         [](CTube &t) { t.drawDisplacedSphere(0, 0, 0, 18.3, 58, GL_LINE_STRIP); },
         {0, 0, 0, 1711}},
        {"sphere 5, odd", [](CTube &t) { t.drawDisplacedSphere(0, 0, 0, 15, 5, GL_QUADS); }, {0, 12, 0, 0}},
        // 120 segments, one quad batch each; nothing for k = 0.
        {"knot tube", [](CTube &t) { t.drawKnotTube(3, 5); }, {0, 120, 0, 0}},
        // ballDetail 2 at construction: six single points.
        {"ball cluster at detail 2", [](CTube &t) { t.drawBallCluster(); }, {6, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tube->resetPrimitiveCounts();
        c.draw(*tube);
        const Counts got = counts(*tube);
        EXPECT_EQ(got.points, c.expected.points);
        EXPECT_EQ(got.quads, c.expected.quads);
        EXPECT_EQ(got.triangles, c.expected.triangles);
        EXPECT_EQ(got.lineStrips, c.expected.lineStrips);
    }
}

TEST_F(Tube, TooFewSegmentsOrNoRadiusDrawOnePointAtTheCentre)
{
    const std::vector<GLfloat> reference = feedback([] {
        glBegin(GL_POINTS);
        glVertex3f(5, -3, 2);
        glEnd();
    });
    ASSERT_EQ(reference.size(), 4u);
    ASSERT_EQ(reference[0], GL_POINT_TOKEN);

    const std::pair<const char *, std::function<void(CTube &)>> cases[] = {
        {"patch ball count 3", [](CTube &t) { t.drawPatchBall(5, -3, 2, 10, 3); }},
        {"patch ball count -3", [](CTube &t) { t.drawPatchBall(5, -3, 2, 10, -3); }},
        {"patch ball radius 0", [](CTube &t) { t.drawPatchBall(5, -3, 2, 0, 16); }},
        {"sphere count 0", [](CTube &t) { t.drawDisplacedSphere(5, -3, 2, 15, 0, GL_QUADS); }},
        {"sphere count -2", [](CTube &t) { t.drawDisplacedSphere(5, -3, 2, 15, -2, GL_QUADS); }},
        {"sphere radius 0", [](CTube &t) { t.drawDisplacedSphere(5, -3, 2, 0, 38, GL_QUADS); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        tube->resetPrimitiveCounts();
        EXPECT_EQ(feedback([&] { c.second(*tube); }), reference);
        EXPECT_EQ(tube->getPrimitiveCount(GL_POINTS), 1);
        EXPECT_EQ(tube->getPrimitiveCount(GL_QUADS), 0);
        EXPECT_EQ(tube->getPrimitiveCount(GL_TRIANGLES), 0);
    }
}

TEST_F(Tube, NegativeRadiusDrawsAsItsAbsoluteValue)
{
    tube->setLocalTime(1234);
    const std::vector<GLfloat> ball = feedback([&] { tube->drawPatchBall(1, 2, 3, 10, 8); });
    EXPECT_GT(ball.size(), 4u);
    EXPECT_EQ(feedback([&] { tube->drawPatchBall(1, 2, 3, -10, 8); }), ball);
    const std::vector<GLfloat> sphere =
        feedback([&] { tube->drawDisplacedSphere(1, 2, 3, 12, 8, GL_QUADS); });
    EXPECT_GT(sphere.size(), 4u);
    EXPECT_EQ(feedback([&] { tube->drawDisplacedSphere(1, 2, 3, -12, 8, GL_QUADS); }), sphere);
}

TEST_F(Tube, SphereDisplacementRipplesWithTime)
{
    tube->setLocalTime(0);
    for (float n : {4.0f, 38.0f, 58.0f})
        EXPECT_EQ(tube->sphereDisplacement(0, 0, n), 0.0f) << n;
    // A quarter turn of latitude waves at t = 0: 5 sin(16 x 3.14521 / 32).
    EXPECT_NEAR(tube->sphereDisplacement(0, 1, 32), 5 * std::sin(1.572605), 1e-5);
    tube->setLocalTime(1000);
    EXPECT_NEAR(tube->sphereDisplacement(0, 0, 38), 4 * std::sin(2.0) + 5 * std::sin(1000.0 / 600.0), 1e-5);
}

TEST_F(Tube, BeatsTwoAndFourRaiseBallDetailToSixteen)
{
    frame(1000, kRoomTimeline, 1);  // beats 1 and 3 step nothing
    frame(1000, kRoomTimeline, 3);
    EXPECT_EQ(tube->getBallDetail(), 2.0f);
    EXPECT_EQ(tube->getCameraTimeOffset(), 0.0f);

    const float expected[] = {4, 6, 8, 10, 12, 14, 16, 16};
    int beat = 2;
    for (float detail : expected) {
        frame(1000, kRoomTimeline, beat);
        EXPECT_EQ(tube->getBallDetail(), detail);
        EXPECT_FLOAT_EQ(tube->getOverlayOpacity(), 1.3f);
        beat = 6 - beat;
    }
    EXPECT_EQ(tube->getFigureMode(), 0);

    tube->resetPrimitiveCounts();
    tube->drawBallCluster();
    EXPECT_EQ(tube->getPrimitiveCount(GL_POINTS), 0);
    EXPECT_EQ(tube->getPrimitiveCount(GL_QUADS), 816);
    EXPECT_EQ(tube->getPrimitiveCount(GL_TRIANGLES), 816);
}

TEST_F(Tube, FigureModeChangesOnlyInABeatStepAfterItsTime)
{
    struct Case
    {
        int t;      // ms of local time
        int beat;
        int mode;   // expected after the frame
    };
    const Case cases[] = {
        {16000, 2, 0}, {16001, 2, 1}, {16001, 1, 0}, {20000, 0, 0},
        {24000, 4, 1}, {24001, 4, 2},  // both changes in one step
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " beat " << c.beat);
        tube = std::make_unique<CTube>();
        frame(c.t, kRoomTimeline, c.beat);
        EXPECT_EQ(tube->getFigureMode(), c.mode);
    }

    // Once there, mode 2 stays, also for early beat steps of a later use.
    frame(1000, kRoomTimeline, 2);
    EXPECT_EQ(tube->getFigureMode(), 2);
}

TEST_F(Tube, BeatStepMovesTheRoomCameraFromTheNextFrame)
{
    frame(5000, kRoomTimeline, 2);
    expectCamera(tube->getCamera(), CTube::cameraPath(5000, 0, false));
    EXPECT_EQ(tube->getCameraTimeOffset(), 6000.0f);

    frame(5000, kRoomTimeline, 0);
    expectCamera(tube->getCamera(), CTube::cameraPath(5000, 6000, false));
    // The centre's height ignores the offset; the rest follows it.
    EXPECT_FLOAT_EQ(tube->getCamera().centre.y, CTube::cameraPath(5000, 0, false).centre.y);
    EXPECT_NE(tube->getCamera().eye.x, CTube::cameraPath(5000, 0, false).eye.x);

    frame(5000, kRoomTimeline, 4);
    EXPECT_EQ(tube->getCameraTimeOffset(), 12000.0f);
}

TEST_F(Tube, TunnelFromTimeline99001)
{
    frame(5000, kRoomTimeline, 2);
    ASSERT_EQ(tube->getCameraTimeOffset(), 6000.0f);

    // Room: the offset stays, the overlay does not fade and nothing is printed.
    clearBeat();
    EXPECT_EQ(SceneFrames::renderCapturingStdout(*tube, 6000, 99000, kShowClock), "");
    EXPECT_EQ(tube->getCameraTimeOffset(), 6000.0f);
    EXPECT_FLOAT_EQ(tube->getOverlayOpacity(), 1.3f);
    expectCamera(tube->getCamera(), CTube::cameraPath(6000, 6000, false));

    // Tunnel: offset cleared, the camera flies along +z, the overlay fades and is reported.
    const std::string printed = SceneFrames::renderCapturingStdout(*tube, 6001, 99001, kShowClock);
    EXPECT_EQ(tube->getCameraTimeOffset(), 0.0f);
    expectCamera(tube->getCamera(), CTube::cameraPath(6001, 0, true));
    EXPECT_FLOAT_EQ(tube->getCamera().centre.z, 600.1f);
    EXPECT_FLOAT_EQ(tube->getOverlayOpacity(), 1.24f);  // frame factor 1
    EXPECT_EQ(printed, "opacity: 1.240000\n");

    // No lower bound: a second at frame factor 100.
    frame(7001, 100001, 0, 1000);
    EXPECT_FLOAT_EQ(tube->getOverlayOpacity(), 1.24f - 6.0f);
}

TEST_F(Tube, BeatFlashIsDrawnUpToTimeline99999)
{
    const std::pair<int, bool> cases[] = {{99000, true}, {99999, true}, {100000, false}, {150000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        tube = std::make_unique<CTube>();
        frame(5000, c.first, 2);
        EXPECT_FALSE(tube->isBeatFlashIdle());  // started in every case
        EXPECT_FLOAT_EQ(tube->getBeatFlashAlpha(), c.second ? 0.97f : 1.0f);
    }
}

TEST_F(Tube, RendersFiguresInRoomAndTunnelInsideTheLetterbox)
{
    struct Shot
    {
        const char *name;
        int t, timeline, beat;
    };
    // Each shot's beat step (figure change) comes first; the measured frame follows a second later,
    // when its flash has faded.
    const Shot shots[] = {
        {"balls", 3000, 30000, 2},
        {"knot", 16001, 43001, 2},
        {"spheres", 24001, 51001, 4},
        {"tunnel", 30000, 120000, 0},
    };
    for (const Shot &s : shots) {
        SCOPED_TRACE(s.name);
        frame(s.t, s.timeline, s.beat);
        frame(s.t + 500, s.timeline + 500, 0, 1000);
        const SceneFrame::Stats stats = SceneFrame::measure();
        EXPECT_GT(stats.mean, 10.0);
        EXPECT_GT(stats.deviation, 10.0);
        EXPECT_EQ(stats.letterboxMax, 0);
    }
    EXPECT_EQ(tube->getFigureMode(), 2);
}
