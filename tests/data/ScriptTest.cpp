#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ShowFiles.h"
#include "demo/CDemo.h"
#include "demo/CEffectNode.h"
#include "demo/CTrack.h"
#include "scene/CScene.h"
#include "show/ShowScenes.h"
#include "support/GLContext.h"

namespace {

constexpr const char *kSceneNames[] = {"landscape", "partiklar", "glowcube", "twist", "schack"};
constexpr int kShowLength = 184000;  // ms
constexpr int kBar = 2000;           // ms at 120 bpm

struct Node
{
    std::string scene;
    int start;  // ms
    int stop;   // ms
    int length() const { return stop - start; }
};

// The script's nodes, read by the program's own reader into a timeline holding the show's own scenes.
std::vector<std::vector<Node>> loadShowScript(std::vector<std::string> *trackNames)
{
    CDemo demo;
    registerShowScenes(&demo);  // like the program, the scenes live on to the end of the process
    demo.loadScript(ShowFiles::kScript);
    std::vector<std::vector<Node>> tracks;
    for (const CTrack *track : demo.getTracks()) {
        trackNames->push_back(track->getName());
        tracks.emplace_back();
        for (const CEffectNode *node : track->getNodes())
            tracks.back().push_back({node->getScene()->getName(), node->getStart(), node->getStop()});
    }
    return tracks;
}

TEST(ShowScript, FillsTheShowWithTheFiveScenesChangingOnBarLines)
{
    REQUIRE_GL();
    std::vector<std::string> trackNames;
    const auto tracks = loadShowScript(&trackNames);
    ASSERT_EQ(trackNames, std::vector<std::string>{"main"});
    const std::vector<Node> &nodes = tracks[0];
    ASSERT_FALSE(nodes.empty());

    std::set<std::string> used;
    int end = 0;
    for (const Node &node : nodes) {
        SCOPED_TRACE(node.scene + " from " + std::to_string(node.start));
        used.insert(node.scene);
        EXPECT_EQ(node.start, end) << "a gap or an overlap";
        EXPECT_EQ(node.start % kBar, 0);
        EXPECT_EQ(node.stop % kBar, 0);
        EXPECT_GT(node.length(), 0);
        end = node.stop;
    }
    EXPECT_EQ(nodes.front().start, 0);
    EXPECT_EQ(end, kShowLength);
    EXPECT_EQ(used, std::set<std::string>(std::begin(kSceneNames), std::end(kSceneNames)));
}

TEST(ShowScript, GivesEachSceneTheTimeItsScriptedMomentsNeed)
{
    REQUIRE_GL();
    std::vector<std::string> trackNames;
    const auto tracks = loadShowScript(&trackNames);
    ASSERT_EQ(tracks.size(), 1u);
    auto any = [&](const char *scene, auto condition) {
        for (const Node &node : tracks[0])
            if (node.scene == scene && condition(node))
                return true;
        return false;
    };
    // Opening credits run to 37 s of local time.
    EXPECT_TRUE(any("landscape", [](const Node &n) { return n.length() >= 37000; }));
    // Text images: the first 15 s of local time, before 100 s of show clock.
    EXPECT_TRUE(any("partiklar", [](const Node &n) { return n.length() >= 15000 && n.start + 15000 <= 100000; }));
    // The logo: shown only after 176 s.
    EXPECT_TRUE(any("partiklar", [](const Node &n) { return n.start <= 176000 && n.stop > 177000; }));
    // Room with both figure changes (16 s and 24 s of local time), before the tunnel takes over at 99 s.
    EXPECT_TRUE(any("glowcube", [](const Node &n) { return n.length() > 24000 && n.stop <= 99000; }));
    // The tunnel: after 99 s of timeline time.
    EXPECT_TRUE(any("glowcube", [](const Node &n) { return n.start >= 99000; }));
    // Title pulsing (past 95 s), then the closing credits to 53 s of local time.
    EXPECT_TRUE(any("twist", [](const Node &n) { return n.start > 95000 && n.length() >= 53000; }));
    // Boards turn to ice at 16 s of local time.
    EXPECT_TRUE(any("schack", [](const Node &n) { return n.length() > 16000; }));
}

}  // namespace
