/*
 * Checks which node of a track is active at a given time, and how strong a node's fade quad is at
 * a time counted from its start. Nodes are built from a start and a duration in ms.
 */
#include <gtest/gtest.h>

#include "demo/CEffectNode.h"
#include "demo/CTrack.h"

namespace {

// Distinct non-null scene tags: the track never dereferences its nodes' scenes.
CScene *sceneTag(int i) { return reinterpret_cast<CScene *>(static_cast<uintptr_t>(0x1000 * i)); }

}  // namespace

// Where nodes overlap, the one added first wins, so 2500 gives the first although the second
// covers it too. The last node stops at 4990, before its start, so 4995 and 5000 find nothing.
TEST(Track, ActiveNodeHonoursStartInclusiveStopExclusiveAndInsertionOrder)
{
    CTrack track("main");
    CEffectNode *first = new CEffectNode(1000, 2000, sceneTag(1));   // 1000..2999
    CEffectNode *overlap = new CEffectNode(2000, 2000, sceneTag(2)); // 2000..3999
    CEffectNode *never = new CEffectNode(5000, -10, sceneTag(3));    // stop before start
    track.addNode(first);
    track.addNode(overlap);
    track.addNode(never);

    struct Case { int time; CEffectNode *expected; } cases[] = {
        {999, nullptr}, {1000, first}, {2500, first}, {2999, first},
        {3000, overlap}, {3999, overlap}, {4000, nullptr}, {4995, nullptr}, {5000, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(track.activeNodeAt(c.time), c.expected) << "at " << c.time;
    EXPECT_EQ(track.getName(), "main");
}

// With the default fades of 300 ms, the fade-in alpha is 1 - local / 300 and the fade-out alpha is
// (local - (duration - 300)) / 300. In a 400 ms node the fade-out would begin at 100, but the
// fade-in hides it until 300, where it is already 200 / 300.
TEST(EffectNode, FadeQuadAlphas)
{
    // -1 means no quad is laid.
    struct Case { int duration; int local; float alpha; } cases[] = {
        {1000, 0, 1.0f}, {1000, 150, 0.5f}, {1000, 299, 1.0f / 300}, {1000, 300, -1.0f},
        {1000, 700, -1.0f}, {1000, 701, 1.0f / 300}, {1000, 850, 0.5f}, {1000, 999, 299.0f / 300},
        // Shorter than both fades: fade-in first, then the rest of the fade-out.
        {400, 0, 1.0f}, {400, 299, 1.0f / 300}, {400, 300, 200.0f / 300}, {400, 399, 299.0f / 300},
    };
    for (const Case &c : cases) {
        CEffectNode node(5000, c.duration, nullptr);
        EXPECT_NEAR(node.fadeAlphaAt(c.local), c.alpha, 1e-6) << c.duration << " ms node at " << c.local;
    }
}

TEST(EffectNode, ZeroFadeLengthsSwitchFadesOff)
{
    CEffectNode node(0, 1000, nullptr);
    node.setFadeIn(0, 0, 0, 0);
    node.setFadeOut(0, 1, 1, 1);
    // The first and last millisecond are where a fade of any length would show.
    for (int local : {0, 500, 999})
        EXPECT_LT(node.fadeAlphaAt(local), 0.0f) << local;
    EXPECT_EQ(node.getStart(), 0);
    EXPECT_EQ(node.getStop(), 1000);
}
