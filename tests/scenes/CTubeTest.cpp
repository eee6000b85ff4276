#include <gtest/gtest.h>

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneFrames.h"
#include "engine/CEngine.h"
#include "engine/CRenderPath.h"
#include "scenes/CTube.h"
#include "support/GLContext.h"
#include "support/GLFeedback.h"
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
    return GLFeedback::capture(draw);
}

// The scene's lens (75 degrees, aspect 2) and the state it draws its figures in: white, no texture
// image, no fog, depth test; the matrices as they were again at the end of the scope.
struct FigureView
{
    FigureView()
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluPerspective(75, 2, 0.1, 900);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glBindTexture(GL_TEXTURE_2D, 0);
        glColor4f(1, 1, 1, 1);
        glDisable(GL_FOG);
        glEnable(GL_DEPTH_TEST);
    }
    ~FigureView()
    {
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    FigureView(const FigureView &) = delete;
    FigureView &operator=(const FigureView &) = delete;
};

struct Counts
{
    int points, quads, triangles, lineStrips;
};

Counts counts(const CTube &tube)
{
    return {tube.getPrimitiveCount(GL_POINTS), tube.getPrimitiveCount(GL_QUADS),
            tube.getPrimitiveCount(GL_TRIANGLES), tube.getPrimitiveCount(GL_LINE_STRIP)};
}

void expectCounts(const CTube &tube, const Counts &expected)
{
    const Counts got = counts(tube);
    EXPECT_EQ(got.points, expected.points);
    EXPECT_EQ(got.quads, expected.quads);
    EXPECT_EQ(got.triangles, expected.triangles);
    EXPECT_EQ(got.lineStrips, expected.lineStrips);
}

}  // namespace

TEST_F(Tube, FiguresOpenOnePrimitivePerPatchOrCell)
{
    CEngine::instance()->setRenderPath(RenderMode::Reference);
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
        expectCounts(*tube, c.expected);
    }
    CEngine::instance()->setRenderPath(RenderMode::Fast);
}

TEST_F(Tube, FastFormsDrawAFigureInOneCallWhereNothingIsClipped)
{
    const FigureView view;
    struct Case
    {
        const char *name;
        float eyeZ;  // world units from the figure's centre
        std::function<void(CTube &)> draw;
        Counts expected;
    };
    const Case cases[] = {
        // Far enough for the whole figure to lie inside the view: one draw.
        {"patch ball 16", -70, [](CTube &t) { t.drawPatchBall(0, 0, 0, 10, 16); }, {0, 0, 1, 0}},
        {"sphere 38", -70, [](CTube &t) { t.drawDisplacedSphere(0, 0, 0, 15, 38, GL_QUADS); }, {0, 0, 1, 0}},
        {"wire sphere 58", -70, [](CTube &t) { t.drawDisplacedSphere(0, 0, 0, 18.3, 58, GL_LINE_STRIP); },
         {0, 0, 0, 1}},
        // So near that corners fall outside the view: the ball's quads each drew alone in the reference,
        // so their split is known and the ball stays one draw; the sphere's quads were drawn in runs that
        // the driver cuts where its vertex buffer fills, so it keeps the reference's draws.
        {"patch ball 16, near", -12, [](CTube &t) { t.drawPatchBall(0, 0, 0, 10, 16); }, {0, 0, 1, 0}},
        {"sphere 38, near", -20, [](CTube &t) { t.drawDisplacedSphere(0, 0, 0, 15, 38, GL_QUADS); },
         {0, 741, 0, 0}},
        // Lines split no quads: one draw even where clipped.
        {"wire sphere 58, near", -20,
         [](CTube &t) { t.drawDisplacedSphere(0, 0, 0, 18.3, 58, GL_LINE_STRIP); }, {0, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        glLoadIdentity();
        gluLookAt(0, 0, c.eyeZ, 0, 0, 0, 0, 1, 0);
        tube->resetPrimitiveCounts();
        c.draw(*tube);
        expectCounts(*tube, c.expected);
    }
}

// The viewport's pixels after draw on the given path, drawn on black with a clear depth buffer.
std::vector<unsigned char> drawnOn(RenderMode mode, const std::function<void()> &draw)
{
    GLint view[4];
    glGetIntegerv(GL_VIEWPORT, view);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CEngine::instance()->setRenderPath(mode);
    draw();
    CEngine::instance()->setRenderPath(RenderMode::Fast);
    std::vector<unsigned char> rgb(static_cast<size_t>(view[2]) * view[3] * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(view[0], view[1], view[2], view[3], GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

TEST_F(Tube, FastFiguresDrawTheReferencePixels)
{
    const FigureView view;
    tube->setLocalTime(4321);
    struct Case
    {
        const char *name;
        float distance;  // world units from the figure's centre to the eye
        int eyes;        // eyes around the centre, each a picture
        std::function<void(CTube &)> draw;
    };
    // Whole in the view, and so near that the view clips many quads (the ball's then split the other way;
    // a wall shows through along a quad's diagonal only where their depths tie, at a few pixels of a
    // few pictures) and lines.
    const Case cases[] = {
        {"patch ball", 28, 2, [](CTube &t) { t.drawPatchBall(0, 0, 0, 10, 16); }},
        {"patch ball, clipped", 15.5f, 24, [](CTube &t) { t.drawPatchBall(0, 0, 0, 10, 16); }},
        {"sphere", 60, 2, [](CTube &t) { t.drawDisplacedSphere(0, 0, 0, 15, 38, GL_QUADS); }},
        {"wire sphere, clipped", 20, 4,
         [](CTube &t) { t.drawDisplacedSphere(0, 0, 0, 18.3f, 58, GL_LINE_STRIP); }},
    };
    constexpr double kEyeTurn = 0.7;  // radians between eyes
    for (const Case &c : cases)
        for (int e = 0; e < c.eyes; ++e) {
            SCOPED_TRACE(testing::Message() << c.name << ", eye " << e);
            glLoadIdentity();
            gluLookAt(c.distance * std::sin(kEyeTurn * e), 3, -c.distance * std::cos(kEyeTurn * e), 0, 0, 0, 0, 1, 0);
            const std::vector<unsigned char> reference = drawnOn(RenderMode::Reference, [&] { c.draw(*tube); });
            size_t lit = 0;
            for (unsigned char level : reference)
                lit += level > 0;
            EXPECT_GT(lit, reference.size() / 50) << "the figure must fill much of the view";
            EXPECT_TRUE(drawnOn(RenderMode::Fast, [&] { c.draw(*tube); }) == reference);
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
    CEngine::instance()->setRenderPath(RenderMode::Reference);
    tube->drawBallCluster();
    CEngine::instance()->setRenderPath(RenderMode::Fast);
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

namespace {

constexpr double kK = 3.14521;  // the figures' stand-in for pi

struct Point
{
    double x, y, z;
};

Point add(const Point &a, const Point &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point sub(const Point &a, const Point &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point mul(const Point &a, double f) { return {a.x * f, a.y * f, a.z * f}; }
Point cross(const Point &a, const Point &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Point unit(const Point &a)
{
    const double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return mul(a, 1.0 / length);
}

// Unit vector of latitude and longitude.
Point direction(double latitude, double longitude)
{
    return {std::cos(latitude) * std::cos(longitude), std::sin(latitude), std::cos(latitude) * std::sin(longitude)};
}

void expectVertices(const GLFeedback::Primitive &actual, const std::vector<Point> &expected, double tolerance,
                    const std::string &what)
{
    ASSERT_EQ(actual.token, GL_POLYGON_TOKEN) << what;
    ASSERT_EQ(actual.vertices.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual.vertices[i].x, expected[i].x, tolerance) << what << ", vertex " << i;
        EXPECT_NEAR(actual.vertices[i].y, expected[i].y, tolerance) << what << ", vertex " << i;
        EXPECT_NEAR(actual.vertices[i].z, expected[i].z, tolerance) << what << ", vertex " << i;
    }
}

// Feedback reports a quad as two triangles, split as the driver likes: together they hold exactly the
// four corners.
void expectQuad(const GLFeedback::Primitive &a, const GLFeedback::Primitive &b, const std::vector<Point> &corners,
                double tolerance, const std::string &what)
{
    std::vector<bool> seen(corners.size(), false);
    for (const GLFeedback::Primitive *half : {&a, &b}) {
        ASSERT_EQ(half->token, GL_POLYGON_TOKEN) << what;
        for (const GLFeedback::Vertex &v : half->vertices) {
            bool matched = false;
            for (size_t i = 0; i < corners.size(); ++i) {
                if (std::fabs(v.x - corners[i].x) < tolerance && std::fabs(v.y - corners[i].y) < tolerance &&
                    std::fabs(v.z - corners[i].z) < tolerance) {
                    seen[i] = matched = true;
                }
            }
            EXPECT_TRUE(matched) << what << ": vertex (" << v.x << ", " << v.y << ", " << v.z
                                 << ") is none of the corners";
        }
    }
    for (size_t i = 0; i < corners.size(); ++i)
        EXPECT_TRUE(seen[i]) << what << ": corner " << i << " (" << corners[i].x << ", " << corners[i].y << ", "
                             << corners[i].z << ") missing";
}

}  // namespace

TEST(CTube, RoomAndTunnelCameraPathsFollowTheirSines)
{
    struct Case
    {
        int t;
        float offset;
        bool tunnel;
    };
    for (const Case &c : {Case{0, 0, false}, Case{5000, 6000, false}, Case{123457, 18000, false},
                          Case{6001, 0, true}, Case{50000, 0, true}}) {
        const double t = c.t;
        const double T = static_cast<float>(c.t) + c.offset;  // a float sum
        const double d = std::fabs(static_cast<float>(0.1 * c.t));
        const Point eye = c.tunnel ? Point{27 * std::sin(t / 3000), 35 * std::sin(t / 2200),
                                           85 * std::sin(t / 2000) + 45 + d}
                                   : Point{55 * std::sin(T / 2000), 35 * std::sin(T / 1000),
                                           10 * std::sin(T / 1000) + 10 * std::sin(T / 3200) -
                                               15 * std::sin(T / 500) - 35};
        const Point centre = c.tunnel ? Point{0, 0, d}
                                      : Point{5 * std::sin(T / 800), 5 * std::sin(t / 700), 5 * std::sin(T / 500)};
        const CCamera camera = CTube::cameraPath(c.t, c.offset, c.tunnel);
        const std::string what = std::string(c.tunnel ? "tunnel" : "room") + " t " + std::to_string(c.t) +
                                 " offset " + std::to_string(c.offset);
        const double tolerance = 2e-3;
        EXPECT_NEAR(camera.eye.x, eye.x, tolerance) << what;
        EXPECT_NEAR(camera.eye.y, eye.y, tolerance) << what;
        EXPECT_NEAR(camera.eye.z, eye.z, tolerance) << what;
        EXPECT_NEAR(camera.centre.x, centre.x, tolerance) << what;
        EXPECT_NEAR(camera.centre.y, centre.y, tolerance) << what;
        EXPECT_NEAR(camera.centre.z, centre.z, tolerance) << what;
        EXPECT_EQ(camera.up.x, 0.0f) << what;
        EXPECT_EQ(camera.up.y, 1.0f) << what;
        EXPECT_EQ(camera.up.z, 0.0f) << what;
    }
}

// Patch (i, j) of a ball of count N is one quad E, F, G, H and four triangles from the frame's origin
// (not the centre M): (O, E, F), (O, E, G), (O, G, H), (O, H, F).
TEST_F(Tube, PatchBallCornersAndWallsToTheFramesOrigin)
{
    const Point m = {1, 2, 3};
    constexpr double kRadius = 10;
    constexpr int kCount = 8;
    const std::vector<GLFeedback::Primitive> drawn =
        GLFeedback::primitives([&] { tube->drawPatchBall(1, 2, 3, kRadius, kCount); });
    ASSERT_EQ(drawn.size(), static_cast<size_t>(kCount / 2 * (kCount + 1) * 6));  // quads come as two halves
    const Point o = {0, 0, 0};
    for (const auto &patch : {std::array<int, 2>{0, 0}, std::array<int, 2>{2, 5}, std::array<int, 2>{3, 8}}) {
        const int i = patch[0], j = patch[1];
        const double thetaA = 2 * kK * (i + 0.6) / kCount - kK / 2, thetaB = 2 * kK * i / kCount - kK / 2;
        const double phi = 2 * kK * j / kCount, phi2 = 2 * kK * (j + 0.6) / kCount;
        const Point e = add(m, mul(direction(thetaA, phi), kRadius));
        const Point f = add(m, mul(direction(thetaB, phi), kRadius));
        const Point g = add(m, mul(direction(thetaB, phi2), kRadius));
        const Point h = add(m, mul(direction(thetaA, phi2), kRadius));
        const size_t first = static_cast<size_t>(i * (kCount + 1) + j) * 6;
        const std::string what = "patch " + std::to_string(i) + "," + std::to_string(j);
        expectQuad(drawn[first], drawn[first + 1], {e, f, g, h}, 1e-3, what + " quad");
        expectVertices(drawn[first + 2], {o, e, f}, 1e-3, what + " triangle O E F");
        expectVertices(drawn[first + 3], {o, e, g}, 1e-3, what + " triangle O E G");
        expectVertices(drawn[first + 4], {o, g, h}, 1e-3, what + " triangle O G H");
        expectVertices(drawn[first + 5], {o, h, f}, 1e-3, what + " triangle O H F");
    }
}

// The knot (3, 5) at t 1234: segment k joins the ring of knot point k - 3 to that of k, each ring with
// the radius of the angle 3 degrees past its own point; quad g is A(g - 6), A(g), Z(g), Z(g - 6).
TEST_F(Tube, KnotTubeQuadsFromTheCurveAndItsRings)
{
    constexpr int kT = 1234;
    tube->setLocalTime(kT);
    const std::vector<GLFeedback::Primitive> drawn =
        GLFeedback::primitives([&] { tube->drawKnotTube(3, 5); }, 200.0);
    ASSERT_EQ(drawn.size(), 120u * 60u * 2u);  // quads come as two halves

    auto knot = [](double theta) {
        const double r = 40.5 * (std::sin(5 * theta) + 2);
        return Point{r * std::cos(3 * theta), r * std::cos(5 * theta), r * std::sin(3 * theta)};
    };
    auto radius = [](double g, double x) {
        return 8 + 3 * std::fabs(std::sin(kT / 1000.0 + 3 * g)) + 2 * std::fabs(std::sin(kT / 200.0 + 20 * x)) +
               3 * std::fabs(std::sin(kT / 500.0 + 10 * x));
    };
    struct Ring
    {
        Point p, u, v;
        double x;  // the angle whose radius the ring takes
    };
    auto ring = [&](int k) {
        const double theta = k * kK / 180, next = (k + 3) * kK / 180;
        const Point p = knot(theta), pn = knot(next);
        const Point tangent = sub(pn, p), sum = add(pn, p);
        const Point u = cross(tangent, sum);
        const Point v = unit(cross(u, tangent));
        return Ring{p, unit(u), v, next};
    };
    auto at = [&](const Ring &r, int gDegrees) {
        const double g = gDegrees * kK / 180;
        return add(r.p, mul(add(mul(r.u, std::sin(g)), mul(r.v, std::cos(g))), radius(g, r.x)));
    };
    for (const auto &quad : {std::array<int, 2>{3, 6}, std::array<int, 2>{3, 360}, std::array<int, 2>{180, 120}}) {
        const int k = quad[0], g = quad[1];
        const Ring back = ring(k - 3), front = ring(k);
        const size_t index = (static_cast<size_t>(k / 3 - 1) * 60 + g / 6 - 1) * 2;
        expectQuad(drawn[index], drawn[index + 1], {at(front, g - 6), at(front, g), at(back, g), at(back, g - 6)},
                   1e-2, "segment " + std::to_string(k) + ", quad at g " + std::to_string(g));
    }
}
