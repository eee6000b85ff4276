#include "support/PathMatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/CEngine.h"
#include "engine/CRenderPath.h"
#include "scene/CScene.h"
#include "scene/CTrailMix.h"
#include "support/GLContext.h"

namespace {

constexpr int kTrailLevel = 230;  // 8-bit alpha of the trail mix's 0.9

struct Outcome
{
    std::vector<unsigned char> frame;
    std::vector<unsigned char> trail;
    PathMatch::State state;
};

struct MixCase
{
    const char *name;
    uint32_t sceneSeed;
    uint32_t trailSeed;  // 0: the trail starts black, as at the start of a frame
    float clearRed;      // the clear colour's red; the show only ever clears to black
};

// One frame pass of scene over the given trail on the chosen path; with defer, a black-trail mix is left
// pending and then finished as the overlay pass's fallback does (pendingSeen: whether it was pending).
Outcome pass(RenderMode mode, const MixCase &c, bool defer = false, bool *pendingSeen = nullptr)
{
    CRenderPath::setMode(mode);
    CEngine *engine = CEngine::instance();
    glClearColor(c.clearRed, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (c.trailSeed == 0 && mode == RenderMode::Fast) {
        CTrailMix::markBlack();
    } else {
        const std::vector<unsigned char> trail =
            c.trailSeed ? PathMatch::picture(c.trailSeed) : std::vector<unsigned char>(kRenderWidth * kRenderHeight * 3, 0);
        glBindTexture(GL_TEXTURE_2D, engine->getTrailTexture());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kRenderWidth, kRenderHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, trail.data());
        CTrailMix::forget();
    }
    PathMatch::PictureScene scene(PathMatch::picture(c.sceneSeed));
    CTrailMix::deferBlackMix(defer);
    scene.renderFrame();
    CTrailMix::deferBlackMix(false);
    if (pendingSeen) {
        *pendingSeen = CTrailMix::pending();
        if (*pendingSeen) {  // what is left: the scene itself in the trail texture
            EXPECT_EQ(PathMatch::textureRgb(engine->getTrailTexture(), kRenderWidth, kRenderHeight),
                      PathMatch::picture(c.sceneSeed));
        }
    }
    CTrailMix::finishPending();
    Outcome out;
    out.state = PathMatch::state();
    out.frame = GLContext::readRenderArea();
    out.trail = PathMatch::textureRgb(engine->getTrailTexture(), kRenderWidth, kRenderHeight);
    glClearColor(0, 0, 0, 0);
    return out;
}

class TrailMix : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_GL(); }
    void TearDown() override
    {
        CRenderPath::setMode(RenderMode::Fast);
        glClearColor(0, 0, 0, 0);
    }
};

TEST_F(TrailMix, FastPassLeavesTheReferencePictureTrailAndState)
{
    const MixCase cases[] = {
        {"black trail", 7, 0, 0.0f},
        {"trail and scene", 11, 23, 0.0f},
        {"bright trail", 3, 5, 0.0f},
        {"red clear colour", 13, 17, 0.4f},
    };
    for (const MixCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome reference = pass(RenderMode::Reference, c);
        const Outcome fast = pass(RenderMode::Fast, c);
        const PathMatch::Difference frame = PathMatch::compare(reference.frame, fast.frame);
        const PathMatch::Difference trail = PathMatch::compare(reference.trail, fast.trail);
        std::printf("%s: frame %s; trail %s\n", c.name, PathMatch::describe(frame).c_str(),
                    PathMatch::describe(trail).c_str());
        EXPECT_TRUE(PathMatch::acceptable(frame)) << PathMatch::describe(frame);
        EXPECT_TRUE(PathMatch::acceptable(trail)) << PathMatch::describe(trail);
        EXPECT_EQ(reference.state, fast.state) << PathMatch::describe(reference.state) << "\n"
                                               << PathMatch::describe(fast.state);
    }
}

TEST_F(TrailMix, SumOfTwoBrightPicturesSaturatesAndDimPixelsRoundAsTheBlend)
{
    // Independent check of the sum: 0.9 is the 8-bit level 230 (measured on llvmpipe: 229.5 rounds up),
    // each term is the blend's rounded product x * 230 / 255, the sum saturates.
    const MixCase c{"sum", 29, 31, 0.0f};
    const std::vector<unsigned char> scene = PathMatch::picture(c.sceneSeed), trail = PathMatch::picture(c.trailSeed);
    for (RenderMode mode : {RenderMode::Reference, RenderMode::Fast}) {
        const Outcome out = pass(mode, c);
        int off = 0;
        for (size_t i = 0; i < scene.size(); ++i) {
            const auto term = [](int x) { return (x * kTrailLevel + 127) / 255; };
            off += out.frame[i] != std::min(255, term(scene[i]) + term(trail[i]));
        }
        EXPECT_EQ(off, 0) << CRenderPath::name(mode);
    }
}

TEST_F(TrailMix, ALeftMixOnlyOverABlackTrailAndFinishingItDrawsTheMix)
{
    for (const MixCase &c : {MixCase{"black trail", 7, 0, 0.0f}, MixCase{"trail and scene", 11, 23, 0.0f}}) {
        SCOPED_TRACE(c.name);
        const Outcome reference = pass(RenderMode::Reference, c);
        bool pendingSeen = false;
        const Outcome finished = pass(RenderMode::Fast, c, true, &pendingSeen);
        EXPECT_EQ(pendingSeen, c.trailSeed == 0);
        EXPECT_FALSE(CTrailMix::pending());
        EXPECT_TRUE(PathMatch::acceptable(PathMatch::compare(reference.frame, finished.frame)));
        EXPECT_TRUE(PathMatch::acceptable(PathMatch::compare(reference.trail, finished.trail)));
        EXPECT_EQ(reference.state, finished.state) << PathMatch::describe(reference.state) << "\n"
                                                   << PathMatch::describe(finished.state);
    }
    EXPECT_EQ(CTrailMix::pendingLevel(), kTrailLevel);
}

}  // namespace
