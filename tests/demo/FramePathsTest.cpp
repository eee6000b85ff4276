#include "support/PathMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "demo/CDemo.h"
#include "engine/CEngine.h"
#include "engine/CRenderPath.h"
#include "support/GLContext.h"

namespace {

// One timeline per path, fed the same frames, so their dot layers choose alike.
struct Timeline
{
    std::unique_ptr<CDemo> demo;
    std::vector<std::unique_ptr<PathMatch::PictureScene>> scenes;
};

Timeline makeTimeline(bool twoTracks)
{
    Timeline t{std::make_unique<CDemo>(), {}};
    t.scenes.push_back(std::make_unique<PathMatch::PictureScene>(PathMatch::picture(41)));
    t.scenes.push_back(std::make_unique<PathMatch::PictureScene>(PathMatch::picture(43)));
    t.demo->addScene("first", t.scenes[0].get());
    t.demo->addScene("second", t.scenes[1].get());
    t.demo->addTrack("a");
    t.demo->addEffectNode("first", "a", 1000, 30000);   // fade-in to 1300, fade-out from 30700
    if (twoTracks) {
        t.demo->addTrack("b");
        t.demo->addEffectNode("second", "b", 20000, 20000);
    }
    return t;
}

struct Frame
{
    std::vector<unsigned char> picture;
    PathMatch::State state;
};

// The whole frame at timeline ms on one path, with the pseudo-random sequence at seed.
Frame frameAt(Timeline &t, RenderMode mode, int ms, unsigned seed)
{
    CEngine::instance()->setRenderPath(mode);
    t.demo->seek(ms - t.demo->getTime());
    std::srand(seed);
    t.demo->frame(0);
    return Frame{GLContext::readRenderArea(), PathMatch::state()};
}

class FramePaths : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_GL(); }
    void TearDown() override { CEngine::instance()->setRenderPath(RenderMode::Fast); }
};

// Clear, trail, scene passes, fade and the five layers: the fast frame draws the reference frame.
TEST_F(FramePaths, FastFrameDrawsTheReferencePictureAndLeavesItsState)
{
    struct Moment
    {
        const char *name;
        int ms;
        bool twoTracks;
    };
    // Tinted layers: green shows while sin(ms / 3000) > 0, blue while sin(ms / 5000) > 0.
    const Moment moments[] = {
        {"empty timeline, no tint", 500, false},
        {"fade-in, both tints", 1100, false},
        {"plain node, green only", 8000, false},
        {"plain node, blue only", 17000, false},
        {"two tracks, neither tint", 22000, true},
        {"two tracks, last node fading out", 30900, true},
        {"second track alone, fading in", 31100, true},
    };
    Timeline reference = makeTimeline(false), fast = makeTimeline(false);
    Timeline reference2 = makeTimeline(true), fast2 = makeTimeline(true);
    unsigned seed = 1;
    for (const Moment &m : moments) {
        SCOPED_TRACE(m.name);
        for (int repeat = 0; repeat < 2; ++repeat, ++seed) {  // the second frame keeps its dot layer
            const Frame r = frameAt(m.twoTracks ? reference2 : reference, RenderMode::Reference, m.ms + repeat, seed);
            const Frame f = frameAt(m.twoTracks ? fast2 : fast, RenderMode::Fast, m.ms + repeat, seed);
            const PathMatch::Difference d = PathMatch::compare(r.picture, f.picture);
            std::printf("%s (+%d ms): %s\n", m.name, repeat, PathMatch::describe(d).c_str());
            EXPECT_TRUE(PathMatch::equal(d)) << PathMatch::describe(d);
            EXPECT_EQ(r.state, f.state) << PathMatch::describe(r.state) << "\n" << PathMatch::describe(f.state);
        }
    }
}

}  // namespace
