/*
 * Holds the flyby scene to worked-out numbers: its camera path, its reaction to beats, the boards'
 * change to ice, and the geometry it hands to GL, caught as feedback primitives and found again by
 * drawing order. The path functions are static and checked alone; the other tests build a scene.
 * Tests that need iced boards first render a frame past 16000, because the ice flag is set while
 * rendering and then stays. The engine's music clock and render path outlive a test, so the tests
 * that change them reset them at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>
#include <string>

#include "audio/CMusic.h"
#include "engine/CCamera.h"
#include "engine/CEngine.h"
#include "engine/CRenderPath.h"
#include "scenes/CFlyby.h"
#include "engine/CTextureManager.h"
#include "support/GLContext.h"
#include "support/GLFeedback.h"
#include "support/SceneFrame.h"

namespace {

struct Vec
{
    float x, y, z;
};

void expectNear(const CVector3 &actual, const Vec &expected, const std::string &what)
{
    // The tables carry four or five decimals, so 1e-3 leaves room for their rounding as well as
    // for float error.
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3) << what;
}

// Steps the engine's beat clock on timeline time until it signals wanted (1 to 4) on this frame.
void advanceMusicToBeat(int wanted)
{
    // Static, so each call goes on from where the last one stopped and a repeated request finds
    // the next matching beat, not the same one again.
    static int timelineMs = 0;
    CMusic *music = CEngine::instance()->music;
    // The search is bounded: 1000 steps of 250 ms cover 250 s of timeline.
    for (int i = 0; i < 1000; ++i) {
        timelineMs += 250;
        music->update(timelineMs);
        if (music->getBeat() == wanted)
            return;
    }
    // FAIL returns from this helper only; the calling test is marked failed but carries on with
    // its next line.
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
    // The up vectors fit y = 0.1 + |sin(t / 2000)| and z = 0.2 + sin(t / 3000). At t = 1500 that
    // is 0.1 + 0.68164 and 0.2 + 0.47943; the offset of 11000 in that row leaves both untouched.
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
        // The camera looks straight at the ball, so one expected value serves both. targetAt takes
        // no offset, which means a cut cannot move the ball.
        expectNear(CFlyby::targetAt(c.t), c.centre, "ball at " + at);
    }
}

TEST(CFlyby, OnlyTheFirstBeatOfTheBarFlashesAndCuts)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CFlyby>();
    // These beats run before beat 1 on the same scene, while an offset of 0 and an idle flash
    // still prove that nothing has reacted. Beat 0 stands for no beat.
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

    // The clock must stand on the beat before the frame is drawn, since the scene reads it during
    // rendering; no onBeat call is made here.
    advanceMusicToBeat(1);
    SceneFrame::render(scene.get(), 100, 100);
    EXPECT_EQ(scene->getCameraTimeOffset(), 11000);
    EXPECT_FALSE(scene->isBeatFlashIdle());

    // 400 ms of engine clock: the flash fades out on this frame.
    music->update(0);
    // With the clock off the beat, this frame neither restarts the flash nor adds another cut, so
    // the fade can be seen to finish.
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
    // Cuts add up: the second first beat brings 11000 + 11000, and the three beats between them
    // added nothing.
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
    // The order matters, as one scene runs through all four frames. 16000 itself is still plain
    // and 16010 turns the boards; the last frame, back at 0, shows that the flag does not return
    // to plain.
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
    // Expected counts are bands, tiles, triangles, points. For n = |count| there are n / 2 bands
    // in whole numbers, n + 1 tiles to a band and four triangles to a tile: 25 gives 12, 12 * 26 =
    // 312 and 1248; 4 gives 2, 2 * 5 = 10 and 40.
    const Case cases[] = {
        {"the show's ball: 12 bands of 26", 5.0, 25, {12, 312, 1248, 0}},
        {"negative count taken by absolute value", 5.0, -25, {12, 312, 1248, 0}},
        {"negative radius taken by absolute value", -5.0, 25, {12, 312, 1248, 0}},
        {"even count", 1.0, 4, {2, 10, 40, 0}},
        {"count below 4: a point", 5.0, 3, {0, 0, 0, 1}},
        {"radius 0: a point", 0.0, 25, {0, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        // Both are switched on first so that the checks below prove the call turns them off, also
        // when it draws just a point.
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

// A board of size 4: 80 x 80 squares from (-160, 0, -160), square (r, k) white when r + k is even and
// black when odd, both at alpha 0.5; untextured until the flash at 16000, then ice-textured.
TEST(CFlyby, BoardSquaresAlternateAndTurnToIceAfterTheFlash)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CFlyby>();
    // Loaded by the same path as a reference name; the binding check below relies on the texture
    // manager giving one name per path.
    const GLuint ice = CEngine::instance()->textureManager->load("data/gfx/iceTex.png");
    for (const int local : {0, 16010}) {
        SceneFrame::render(scene.get(), local, local);
        const bool textured = local > 16000;
        // The frame above has settled the ice flag; only this direct drawBoard call is captured,
        // so the ball and other drawing cannot disturb the primitive count. GL_3D_COLOR adds each
        // vertex's colour to its position.
        const std::vector<GLFeedback::Primitive> drawn =
            GLFeedback::primitives([&] { scene->drawBoard(4); }, 200.0, GL_3D_COLOR);
        const std::string when = "after the frame at " + std::to_string(local);
        // The ice texture stays bound and texture generation stays on in both rounds, so
        // GL_TEXTURE_2D alone tells plain from iced.
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, textured) << when;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S)) << when;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T)) << when;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), ice) << when;
        // An ASSERT, because the indexing below reads up to element (79 * 80 + 79) * 2 + 1 =
        // 12799, the last of 12800.
        ASSERT_EQ(drawn.size(), 80u * 80u * 2u) << when;  // each quad comes as two halves
        for (const auto &square : {std::array<int, 2>{0, 0}, std::array<int, 2>{0, 1}, std::array<int, 2>{1, 0},
                                   std::array<int, 2>{37, 42}, std::array<int, 2>{50, 7}, std::array<int, 2>{79, 79}}) {
            const int r = square[0], k = square[1];
            const float grey = (r + k) % 2 == 0 ? 1.0f : 0.0f;
            const std::string what = when + ", square " + std::to_string(r) + "," + std::to_string(k);
            for (size_t half = 0; half < 2; ++half) {
                // Squares come row by row with k running fastest. Square (37, 42) is at (37 * 80 +
                // 42) * 2 = 6004 and 6005, and as 79 is odd it must be black.
                const GLFeedback::Primitive &p = drawn[(static_cast<size_t>(r) * 80 + k) * 2 + half];
                for (const GLFeedback::Vertex &v : p.vertices) {
                    EXPECT_NEAR(v.colour[0], grey, 1e-3) << what;
                    EXPECT_NEAR(v.colour[1], grey, 1e-3) << what;
                    EXPECT_NEAR(v.colour[2], grey, 1e-3) << what;
                    EXPECT_NEAR(v.colour[3], 0.5f, 1e-3) << what;
                    EXPECT_NEAR(v.y, 0.0f, 1e-3) << what;
                    // Each corner lies on the square's edges.
                    const float x = v.x + 160, z = v.z + 160;
                    // After the shift by 160, r goes with x and k with z. Row 37 spans 148 to 152,
                    // which is world x -12 to -8.
                    EXPECT_TRUE(std::fabs(x - 4 * r) < 1e-2 || std::fabs(x - 4 * (r + 1)) < 1e-2) << what << " x " << v.x;
                    EXPECT_TRUE(std::fabs(z - 4 * k) < 1e-2 || std::fabs(z - 4 * (k + 1)) < 1e-2) << what << " z " << v.z;
                }
            }
        }
    }
}

// The ball's first tile (band 0, tile 0) and the last (band 11, tile 25) at radius 5 and count 25:
// a quad p1 p2 p3 p4 and four triangles from the centre (O, p1, p2), (O, p1, p3), (O, p3, p4), (O, p4, p2).
TEST(CFlyby, TiledBallTileCornersAndTheirPyramid)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CFlyby>();
    // Close to pi but not equal to it. Using pi here would shift the corners of tile (11, 25) by
    // more than 0.01, well past the 1e-3 tolerance.
    constexpr double kK = 3.14521, kRadius = 5.0;
    constexpr int kCount = 25;
    const std::vector<GLFeedback::Primitive> drawn =
        GLFeedback::primitives([&] { scene->drawTiledBall(kRadius, kCount); });
    ASSERT_EQ(drawn.size(), 12u * 26u * 6u);  // a quad in two halves and four triangles per tile
    // a is the height angle and b the angle around the y axis, both in radians.
    auto e = [&](double a, double b) {
        return Vec{static_cast<float>(kRadius * std::cos(a) * std::cos(b)), static_cast<float>(kRadius * std::sin(a)),
                   static_cast<float>(kRadius * std::cos(a) * std::sin(b))};
    };
    auto near = [](const GLFeedback::Vertex &v, const Vec &w) {
        return std::fabs(v.x - w.x) < 1e-3 && std::fabs(v.y - w.y) < 1e-3 && std::fabs(v.z - w.z) < 1e-3;
    };
    for (const auto &tile : {std::array<int, 2>{0, 0}, std::array<int, 2>{11, 25}}) {
        const int j = tile[0], i = tile[1];
        // A tile fills 0.6 of its step in both directions and leaves the rest open. A step is 2 *
        // 3.14521 / 25, about 0.2516, so band 0 runs from -1.5726 to about -1.4216.
        const double a1 = j * 2 * kK / kCount - kK / 2, a2 = (j + 0.6) * 2 * kK / kCount - kK / 2;
        const double b1 = i * 2 * kK / kCount, b2 = (i + 0.6) * 2 * kK / kCount;
        const Vec p1 = e(a2, b1), p2 = e(a1, b1), p3 = e(a1, b2), p4 = e(a2, b2), o = {0, 0, 0};
        // Six primitives per tile: the last tile starts at (11 * 26 + 25) * 6 = 1866 and ends at
        // 1871, the final element.
        const size_t first = (static_cast<size_t>(j) * (kCount + 1) + i) * 6;
        const std::string what = "band " + std::to_string(j) + ", tile " + std::to_string(i);
        // The quad's two halves hold exactly its four corners.
        for (size_t half = 0; half < 2; ++half)
            for (const GLFeedback::Vertex &v : drawn[first + half].vertices)
                EXPECT_TRUE(near(v, p1) || near(v, p2) || near(v, p3) || near(v, p4))
                    << what << ": (" << v.x << ", " << v.y << ", " << v.z << ") is no corner";
        // Unlike the quad's halves, whose split is left to GL, these are compared vertex by vertex
        // in drawing order.
        const Vec triangles[4][3] = {{o, p1, p2}, {o, p1, p3}, {o, p3, p4}, {o, p4, p2}};
        for (size_t t = 0; t < 4; ++t) {
            const GLFeedback::Primitive &p = drawn[first + 2 + t];
            ASSERT_EQ(p.vertices.size(), 3u) << what;
            for (size_t v = 0; v < 3; ++v)
                EXPECT_TRUE(near(p.vertices[v], triangles[t][v]))
                    << what << ", triangle " << t << ", vertex " << v << ": (" << p.vertices[v].x << ", "
                    << p.vertices[v].y << ", " << p.vertices[v].z << ")";
        }
    }
}

TEST(CFlyby, DrawsALitPictureInsideTheLetterbox)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CFlyby>();
    // Plain boards, then the ice boards after the flash at 16000.
    for (int localMs : {1000, 9000, 18000}) {
        const SceneFrame::Stats stats = SceneFrame::settleAndMeasure(scene.get(), localMs, localMs);
        // Brightness alone would accept an evenly filled frame, hence the deviation as well. A
        // letterbox maximum of 0 allows no lit pixel in the bars.
        EXPECT_GT(stats.mean, 10.0) << "black at " << localMs;
        EXPECT_GT(stats.deviation, 10.0) << "flat at " << localMs;
        EXPECT_EQ(stats.letterboxMax, 0) << "letterbox not black at " << localMs;
    }
}

// The fast path leaves out the board squares that cannot show: through a sweep of the flight, with plain and
// with iced boards, it hands GL every white square of the reference that reaches into the view and every
// black one that meets the ball on the screen (only there can black on black show, by hiding the ball).
TEST(CFlyby, FastBoardsKeepEverySquareThatCanShow)
{
    REQUIRE_GL();
    auto scene = std::make_unique<CFlyby>();
    // Tallies of captured primitives, not whole squares; blackOnBall is the part of black whose
    // screen rectangle overlaps the ball's.
    struct Count
    {
        int white = 0, black = 0, blackOnBall = 0;
    };
    for (const int first : {0, 16010}) {
        SceneFrame::render(scene.get(), first, first);  // from 16010 on the boards are iced
        // Twenty moments, 200 ms apart, for each kind of board.
        for (int t = first; t < first + 4000; t += 200) {
            Count counts[2];
            for (const RenderMode mode : {RenderMode::Reference, RenderMode::Fast}) {
                CEngine::instance()->setRenderPath(mode);
                const std::vector<GLFeedback::Primitive> drawn = GLFeedback::primitives(
                    [&] {
                        CCamera camera;
                        // The offset grows by 11000 with each bar: t = 2600 gives 2600 / 2000 + 1
                        // = 2 in whole numbers, so 22000.
                        CFlyby::cameraAt(t, 11000 * (t / 2000 + 1), &camera);  // a cut on every 2 s bar
                        camera.apply();
                        scene->drawBoardsAndBall(t);
                    },
                    1.0, GL_3D_COLOR);
                // The lit ball's vertices have alpha 1, the boards' 0.5.
                float left = 2, right = -2, bottom = 2, top = -2;
                // The ball's rectangle needs a full pass of its own, since the squares can only be
                // judged once its limits are final. The limits start inverted so that ball
                // vertices replace them.
                for (const GLFeedback::Primitive &p : drawn)
                    for (const GLFeedback::Vertex &v : p.vertices)
                        if (v.colour[3] > 0.75f) {
                            left = std::min(left, v.x), right = std::max(right, v.x);
                            bottom = std::min(bottom, v.y), top = std::max(top, v.y);
                        }
                // The comparison serves as index: 0 for the reference, 1 for the fast path.
                Count &count = counts[mode == RenderMode::Fast];
                for (const GLFeedback::Primitive &p : drawn) {
                    // The empty check must come first, as vertices[0] is read right after it.
                    if (p.vertices.empty() || p.vertices[0].colour[3] > 0.75f)
                        continue;
                    if (p.vertices[0].colour[0] > 0.5f) {
                        ++count.white;
                        continue;
                    }
                    ++count.black;
                    bool meets = false;
                    for (const GLFeedback::Vertex &v : p.vertices)
                        meets = meets || (v.x >= left && v.x <= right && v.y >= bottom && v.y <= top);
                    float x0 = 2, x1 = -2, y0 = 2, y1 = -2;
                    for (const GLFeedback::Vertex &v : p.vertices)
                        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
                    // Compares rectangles rather than corners, because a large square can cover
                    // the ball without having a corner on it. Touching edges count, and the result
                    // adds 0 or 1.
                    count.blackOnBall += x0 <= right && left <= x1 && y0 <= top && bottom <= y1;
                }
            }
            const std::string at = "at " + std::to_string(t) + " ms";
            // Without this, the equality below would also hold for two empty views.
            EXPECT_GT(counts[0].white, 0) << at;
            EXPECT_EQ(counts[1].white, counts[0].white) << at;
            EXPECT_EQ(counts[1].blackOnBall, counts[0].blackOnBall) << at;
            // Strictly fewer, so at each sampled moment the fast path has to leave something out,
            // not merely match the reference.
            EXPECT_LT(counts[1].black, counts[0].black) << at << ": black squares away from the ball are left out";
        }
    }
    // The mode belongs to the engine, not to this scene, and would otherwise carry over into later
    // tests.
    CEngine::instance()->setRenderPath(RenderMode::Fast);
}
