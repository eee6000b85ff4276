#include "support/PathMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/CEngine.h"
#include "engine/CFrameTarget.h"
#include "engine/CRenderPath.h"
#include "scenes/CClouds.h"
#include "scenes/CFlyby.h"
#include "scenes/CLandscape.h"
#include "scenes/CTerrainMesh.h"
#include "scenes/CTube.h"
#include "scenes/CTwist.h"
#include "support/GLContext.h"
#include "SceneFrames.h"

namespace {

constexpr int kStepMs = 10;  // engine ms between frames: frame factor 1
// 8-bit levels a channel may differ by at the other sizes, as the show-level test allows: the terrain's two forms
// (strips, and chunks nearest first) leave one or two pixels a level apart there (landscape at 2 s, 1920x960 and
// 2048x1024); every pass on its own is equal to the level at every size (PassSizesTest).
constexpr int kOtherSizeLevels = 1;

// A frame to compare: local time, show clock, the beat it carries (0: none), and the engine ms since the
// frame before (the frame factor is stepMs / 10: a long step grows the letters a long way in one frame).
struct Moment
{
    int localMs;
    int showClockMs;
    int beat;
    int stepMs = kStepMs;
};

// One frame pass of scene at local time localMs on the chosen path, the engine clock at engineMs and
// the trail black, as at the start of a frame of the show.
PathMatch::State renderAt(CScene &scene, RenderMode mode, const Moment &m)
{
    const int localMs = m.localMs, engineMs = m.showClockMs;
    if (m.beat)
        SceneFrames::fireBeat(m.beat);
    else
        SceneFrames::clearBeat();
    CEngine::instance()->setRenderPath(mode);
    CEngine *engine = CEngine::instance();
    engine->setTime(engineMs - m.stepMs);
    engine->updateFrameFactor();
    engine->setTime(engineMs);
    engine->updateFrameFactor();
    engine->beginFrame();
    scene.setLocalTime(localMs);
    scene.setGlobalTime(engineMs);
    std::srand(static_cast<unsigned>(localMs));  // the letters' jitter draws from rand(): the same on both paths
    scene.renderFrame();
    engine->finishFrame();
    return PathMatch::state();
}

// The render area of the frame the show draws into, bottom row first.
std::vector<unsigned char> readArea(const CFrameTarget &target)
{
    const RenderSize size = target.renderSize();
    std::vector<unsigned char> rgb(static_cast<size_t>(size.width) * size.height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(target.readBuffer());
    glReadPixels(0, size.height / 4, size.width, size.height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// Two copies of a scene built from the same pseudo-random numbers, one per path, fed the same frames at the
// render size (in a frame target of that size): each moment's pictures and left-behind state must agree.
void expectPathsAgree(const RenderSize &size, const std::function<CScene *()> &make, const char *name,
                      std::initializer_list<Moment> moments)
{
    CFrameTarget target;
    if (!target.create(size))
        GTEST_SKIP() << "no off-screen frame here: " << target.reason();
    CEngine::instance()->setRenderSize(size);
    std::srand(7);
    std::unique_ptr<CScene> reference(make());
    std::srand(7);
    std::unique_ptr<CScene> fast(make());
    for (const Moment &m : moments) {
        const int ms = m.localMs;
        const PathMatch::State r = renderAt(*reference, RenderMode::Reference, m);
        const std::vector<unsigned char> rp = readArea(target);
        const PathMatch::State f = renderAt(*fast, RenderMode::Fast, m);
        const std::vector<unsigned char> fp = readArea(target);
        const PathMatch::Difference d = PathMatch::compare(rp, fp, size.width);
        size_t lit = 0;
        for (size_t p = 0; p < rp.size(); p += 3)
            lit += rp[p] + rp[p + 1] + rp[p + 2] > 0;
        EXPECT_GT(lit, rp.size() / 3 / 100) << name << " at " << ms << " ms: the picture is all but black";
        std::printf("%s at %d ms, %dx%d: %s\n", name, ms, size.width, size.height, PathMatch::describe(d).c_str());
        const int allowed = size == kClassicRenderSize ? 0 : kOtherSizeLevels;
        EXPECT_LE(d.largest, allowed) << name << " at " << ms << " ms: " << PathMatch::describe(d);
        EXPECT_EQ(r, f) << name << " at " << ms << " ms\n" << PathMatch::describe(r) << "\n" << PathMatch::describe(f);
    }
    CEngine::instance()->setRenderPath(RenderMode::Fast);
}

// The classic size, a full-HD screen's native size and twice the classic size.
class ScenePaths : public ::testing::TestWithParam<RenderSize>
{
};

TEST_P(ScenePaths, LandscapeFastFrameMatchesTheReference)
{
    REQUIRE_GL();
    // No letters yet at 2 s, credits glowing at 9 s and 17 s, shrinking at 13 s, a camera cut just passed at 24.1 s.
    expectPathsAgree(GetParam(), [] { return new CLandscape(); }, "landscape",
                     {{2000, 2000, 0}, {9000, 9000, 0}, {13000, 13000, 0}, {17000, 17000, 0}, {24100, 24100, 0}});
}

TEST_P(ScenePaths, CloudsFastFrameMatchesTheReference)
{
    REQUIRE_GL();
    // A text image switched in on a beat and fading, long faded, then the logo with its flash.
    expectPathsAgree(GetParam(), [] { return new CClouds(); }, "partiklar",
                     {{3000, 45000, 1}, {3100, 45100, 0}, {20000, 62000, 0}, {30000, 176050, 0}, {30100, 176150, 0}});
}

TEST_P(ScenePaths, FlybyFastFrameMatchesTheReference)
{
    REQUIRE_GL();
    // Plain boards, a bar's flash and camera cut, the ice flash just fired, then ice boards.
    expectPathsAgree(GetParam(), [] { return new CFlyby(); }, "schack",
                     {{3000, 93000, 0}, {8000, 98000, 1}, {16100, 106100, 0}, {21000, 111000, 0}});
}

TEST_P(ScenePaths, TubeFastFrameMatchesTheReference)
{
    REQUIRE_GL();
    // The ball cluster in the room, growing finer on the beats, then in the tunnel; at full detail in both;
    // the rippling spheres (the knot and the spheres come in one beat step) in the tunnel and in the room.
    // The spheres' moments lie clear of the view's sides: where they clip, the driver's split of their
    // quads depends on the vertices drawn before them, on either path.
    expectPathsAgree(GetParam(), [] { return new CTube(); }, "glowcube",
                     {{3000, 73000, 2}, {3500, 73500, 4}, {4000, 74000, 2}, {5000, 114000, 0}, {5500, 75500, 4},
                      {6000, 76000, 2}, {6500, 76500, 4}, {7000, 77000, 2}, {9000, 69000, 0}, {12000, 112000, 0},
                      {24300, 114300, 4}, {26000, 86000, 0}, {6000, 114000, 0}, {10000, 118000, 0}});
}

TEST_P(ScenePaths, TwistFastFrameMatchesTheReference)
{
    REQUIRE_GL();
    // The title rising, the flash that ends it, then the figure: the first credits grown a fifth of the way,
    // then full and the next ones starting, a moment later both and shrinking ones (the most letters), and
    // the closing credits' first ones full.
    expectPathsAgree(GetParam(), [] { return new CTwist(); }, "twist",
                     {{6000, 128000, 0}, {16010, 138010, 0}, {18500, 140500, 0}, {18600, 140600, 0, 200},
                      {27000, 149000, 0, 1000}, {27500, 149500, 0, 20}, {30500, 152500, 0, 1000}});
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScenePaths, ::testing::Values(RenderSize{1024, 512}, RenderSize{1920, 960}, RenderSize{2048, 1024}),
                         [](const testing::TestParamInfo<RenderSize> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(TerrainCulling, KeepsEveryBoxThatReachesIntoTheView)
{
    // A 90 degree perspective looking down -z, near 1, far 100, column-major, modelview identity.
    const float mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0f / 99.0f, -1, 0, 0, -200.0f / 99.0f, 0};
    struct Box
    {
        const char *what;
        float lower[3], upper[3];
        bool outside;
    };
    const Box boxes[] = {
        {"ahead", {-1, -1, -10}, {1, 1, -5}, false},
        {"around the eye", {-1, -1, -1}, {1, 1, 1}, false},
        {"behind the eye", {-1, -1, 2}, {1, 1, 5}, true},
        {"left of the 45 degree edge", {-30, -1, -10}, {-12, 1, -9}, true},
        {"touching the left edge", {-30, -1, -10}, {-9.999f, 1, -9}, false},
        {"beyond the far plane", {-1, -1, -300}, {1, 1, -110}, true},
        {"straddling the far plane", {-1, -1, -300}, {1, 1, -99}, false},
        {"above, but across the corner region", {20, 20, -10}, {30, 30, -5}, true},
    };
    for (const Box &b : boxes)
        EXPECT_EQ(CTerrainMesh::outsideView(mvp, b.lower, b.upper), b.outside) << b.what;
}

}  // namespace
