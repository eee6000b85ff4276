#include "support/PathMatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/CEngine.h"
#include "engine/passes/CFrameCopy.h"
#include "engine/passes/CTrailPass.h"
#include "support/GLContext.h"

namespace {

constexpr int kTrailLevel = 230;  // 8-bit alpha of the trail mix's 0.9

struct Outcome
{
    std::vector<unsigned char> frame;
    std::vector<unsigned char> trail;
    PathMatch::State state;
    bool pendingSeen = false;  // the fast version left its last mix pending
};

// A scene that draws a picture, then clears to another colour than the frame started with (as a scene
// that sets fog does).
struct SceneStep
{
    uint32_t seed;
    float clearRedAfter;
};

// One frame: cleared to frameClearRed, then each scene's pass in turn (its clear, its picture, the mix),
// on the reference or the fast version; a pending mix is finished at the end, as the overlays' fallback does.
Outcome frame(bool fast, float frameClearRed, const std::vector<SceneStep> &scenes)
{
    CEngine *engine = CEngine::instance();
    const CRenderArea area;
    CFrameCopy frameCopy(area);
    CTrailPass trail(area, frameCopy, engine->getTrailTexture(), engine->getSceneTexture());
    glClearColor(frameClearRed, 0, 0, 0);
    fast ? trail.beginFrameFast() : trail.beginFrameReference();
    for (const SceneStep &step : scenes) {
        trail.finishPending();  // a scene pass starts
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        PathMatch::PictureScene(PathMatch::picture(step.seed)).draw();
        glClearColor(step.clearRedAfter, 0, 0, 0);
        fast ? trail.endSceneFast() : trail.endSceneReference();
    }
    Outcome out;
    out.pendingSeen = trail.pending();
    if (out.pendingSeen) {  // what is left: the last scene alone in the trail texture and the frame
        EXPECT_EQ(PathMatch::textureRgb(engine->getTrailTexture(), kRenderWidth, kRenderHeight),
                  PathMatch::picture(scenes.back().seed));
    }
    trail.finishPending();
    EXPECT_FALSE(trail.pending());
    out.state = PathMatch::state();
    out.frame = GLContext::readRenderArea();
    out.trail = PathMatch::textureRgb(engine->getTrailTexture(), kRenderWidth, kRenderHeight);
    glClearColor(0, 0, 0, 0);
    return out;
}

class TrailPass : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_GL(); }
    void TearDown() override { glClearColor(0, 0, 0, 0); }
};

// Both versions leave the same frame, trail and state to the level: a black trail (the mix left pending),
// a trail from an earlier pass, a coloured clear colour, and a scene that changes the clear colour after
// a black frame start (the fast start copied no trail: the mix must not add a stale one).
TEST_F(TrailPass, FastVersionLeavesTheReferenceFrameTrailAndState)
{
    struct Case
    {
        const char *name;
        float frameClearRed;
        std::vector<SceneStep> scenes;
        bool pendingExpected;
    };
    const Case cases[] = {
        {"black trail", 0.0f, {{7, 0.0f}}, true},
        {"trail from an earlier pass", 0.0f, {{23, 0.0f}, {11, 0.0f}}, false},
        {"two bright passes", 0.0f, {{5, 0.0f}, {3, 0.0f}}, false},
        {"red clear colour", 0.4f, {{13, 0.4f}, {17, 0.4f}}, false},
        {"black at the start, coloured at the mix", 0.0f, {{19, 0.3f}}, false},
        {"coloured mix over an earlier pass", 0.0f, {{29, 0.0f}, {31, 0.3f}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Something else first in the trail texture: a stale trail would show.
        frame(false, 0.0f, {{37, 0.0f}});
        const Outcome reference = frame(false, c.frameClearRed, c.scenes);
        frame(true, 0.0f, {{37, 0.0f}});
        const Outcome fast = frame(true, c.frameClearRed, c.scenes);
        const PathMatch::Difference pictures = PathMatch::compare(reference.frame, fast.frame);
        const PathMatch::Difference trails = PathMatch::compare(reference.trail, fast.trail);
        EXPECT_TRUE(PathMatch::equal(pictures)) << PathMatch::describe(pictures);
        EXPECT_TRUE(PathMatch::equal(trails)) << PathMatch::describe(trails);
        EXPECT_EQ(reference.state, fast.state) << PathMatch::describe(reference.state) << "\n"
                                               << PathMatch::describe(fast.state);
        EXPECT_EQ(fast.pendingSeen, c.pendingExpected);
        EXPECT_FALSE(reference.pendingSeen);
    }
}

TEST_F(TrailPass, SumOfTwoBrightPicturesSaturatesAndEachTermRoundsAsTheBlend)
{
    // Independent check of the sum: 0.9 is the 8-bit level 230 (measured on llvmpipe: 229.5 rounds up),
    // each term is the blend's rounded product x * 230 / 255, the sum saturates. The first pass over the
    // black start leaves 0.9 of its picture as the trail.
    const std::vector<unsigned char> first = PathMatch::picture(29), second = PathMatch::picture(31);
    const auto term = [](int x) { return (x * kTrailLevel + 127) / 255; };
    for (bool fast : {false, true}) {
        const Outcome out = frame(fast, 0.0f, {{29, 0.0f}, {31, 0.0f}});
        int off = 0;
        for (size_t i = 0; i < first.size(); ++i)
            off += out.frame[i] != std::min(255, term(term(first[i])) + term(second[i]));
        EXPECT_EQ(off, 0) << (fast ? "fast" : "reference");
        EXPECT_EQ(out.trail, out.frame);
    }
    const CRenderArea area;
    CFrameCopy frameCopy(area);
    EXPECT_EQ(CTrailPass(area, frameCopy, 0, 0).pendingLevel(), kTrailLevel);
}

}  // namespace
