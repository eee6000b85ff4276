/*
 * Drives CDemo with scenes that only record their draw times, so the timeline can be checked
 * without looking at pixels. The fixture registers five such scenes; the tests add tracks and
 * nodes by hand or through a script, then either run frames and read the recorded times or flatten
 * the timeline with schedule() and compare it. Script files are written to the build directory and
 * read back by the real loader. The last test also follows the engine's shared music object, which
 * outlives the fixture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <SDL/SDL.h>

#include "demo/CDemo.h"
#include "audio/CMusic.h"
#include "engine/CEngine.h"
#include "demo/CEffectNode.h"
#include "demo/CTrack.h"
#include "scene/CScene.h"
#include "support/GLContext.h"

namespace {

// A scene that records the times it was drawn with.
class RecordingScene : public virtual CScene
{
public:
    void draw() override { drawn.push_back({getLocalTime(), getGlobalTime()}); }
    // Local time comes first, then timeline time: a node starting at 1000 and drawn at 1500
    // records {500, 1500}.
    std::vector<std::pair<int, int>> drawn;
};

// A node copied out by value, so that schedules of two different timelines can be compared with
// ==.
struct NodeSpan
{
    std::string track;
    std::string scene;
    int start;
    int stop;
    bool operator==(const NodeSpan &o) const
    {
        return track == o.track && scene == o.scene && start == o.start && stop == o.stop;
    }
};

// GoogleTest picks this up to print the spans when two schedules differ.
std::ostream &operator<<(std::ostream &out, const NodeSpan &n)
{
    return out << n.track << ":" << n.scene << "[" << n.start << "," << n.stop << ")";
}

// Keeps track order and node order, so comparisons depend on both. A track without nodes leaves no
// trace here and has to be checked through getTracks().
std::vector<NodeSpan> schedule(const CDemo &demo)
{
    std::vector<NodeSpan> spans;
    for (const CTrack *track : demo.getTracks())
        for (const CEffectNode *node : track->getNodes())
            spans.push_back({track->getName(), node->getScene()->getName(), node->getStart(), node->getStop()});
    return spans;
}

std::string writeTemp(const std::string &name, const std::string &text)
{
    const std::string path = std::string(ZORV_BINARY_DIR) + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before a caller opens the path.
    std::ofstream(path) << text;
    return path;
}

class DemoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        demo = new CDemo();
        // The order fixes the indices used in the tests: scenes[3] is twist and scenes[4] is
        // schack.
        for (const char *name : {"landscape", "partiklar", "glowcube", "twist", "schack"}) {
            scenes.push_back(new RecordingScene());
            demo->addScene(name, scenes.back());
        }
    }
    void TearDown() override
    {
        // The scenes belong to the fixture, not to the timeline. Deleting a CDemo must not touch
        // them: some tests register a scene from the stack, or share these with a second CDemo.
        delete demo;
        for (RecordingScene *scene : scenes)
            delete scene;
    }

    // Stays null if SetUp ends early, and deleting null does nothing.
    CDemo *demo = nullptr;
    std::vector<RecordingScene *> scenes;
};

}  // namespace

TEST_F(DemoTest, RegistryNamesScenes)
{
    // The scene was built without a name; addScene gave it this one.
    EXPECT_EQ(scenes[3]->getName(), "twist");
    RecordingScene unregistered;
    EXPECT_EQ(unregistered.getName(), "unnamed effect");
}

TEST_F(DemoTest, TimelineAdvancesPausesAndSeeksWithAFloorAtZero)
{
    demo->frame(100);
    demo->frame(250);
    EXPECT_EQ(demo->getTime(), 350);

    // togglePause prints a line per call, and both calls fall inside this capture.
    testing::internal::CaptureStdout();
    demo->togglePause();
    demo->frame(1000);
    EXPECT_EQ(demo->getTime(), 350);
    EXPECT_FALSE(demo->isRunning());
    demo->seek(5000);                      // seeks work while paused
    EXPECT_EQ(demo->getTime(), 5350);
    demo->togglePause();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "toggle\ntoggle\n");

    // From 5350 the first seek lands on 350; the second would reach -4650 and stops at 0. The
    // floor belongs to seek alone, as the frame below shows.
    demo->seek(-5000);
    demo->seek(-5000);
    EXPECT_EQ(demo->getTime(), 0);
    demo->frame(-50);                      // a backward delta is taken as it comes
    EXPECT_EQ(demo->getTime(), -50);
}

TEST_F(DemoTest, ActiveNodesDrawWithLocalAndTimelineTime)
{
    demo->addTrack("a");
    demo->addTrack("b");
    // The last two arguments are start and length, so twist covers 1000 to 2000. The track has to
    // exist before the node is added, or the node is dropped.
    demo->addEffectNode("twist", "a", 1000, 1000);
    demo->addEffectNode("schack", "b", 0, 5000);
    demo->frame(1500);
    demo->togglePause();
    testing::internal::CaptureStdout();
    demo->frame(700);  // paused: the same times again
    demo->togglePause();
    testing::internal::GetCapturedStdout();
    // The 700 ms passed while paused are not caught up: 1500 + 600 = 2100.
    demo->frame(600);  // 2100: the twist node has ended
    using Times = std::vector<std::pair<int, int>>;
    EXPECT_EQ(scenes[3]->drawn, (Times{{500, 1500}, {500, 1500}}));
    EXPECT_EQ(scenes[4]->drawn, (Times{{1500, 1500}, {1500, 1500}, {2100, 2100}}));
    EXPECT_TRUE(scenes[0]->drawn.empty());
}

TEST_F(DemoTest, NodesGoToTheFirstTrackOfANameAndToEveryScenesOfTheName)
{
    RecordingScene twin;
    demo->addScene("twist", &twin);
    demo->addTrack("main");
    demo->addTrack("main");
    demo->addEffectNode("twist", "main", 0, 100);
    demo->addEffectNode("Twist", "main", 0, 100);    // names are case-sensitive
    demo->addEffectNode("twist", "nowhere", 0, 100);
    ASSERT_EQ(demo->getTracks().size(), 2u);
    // Only the first call adds nodes; the wrong case and the unknown track add none.
    EXPECT_EQ(demo->getTracks()[0]->getNodes().size(), 2u);  // one per scene named "twist"
    EXPECT_TRUE(demo->getTracks()[1]->getNodes().empty());
}

TEST_F(DemoTest, ScriptReadingCases)
{
    // The four skipped elements are the node without a name, the two schack nodes without a usable
    // startTime, and the unnamed track, whose own node goes with it uncounted. Tag names are not
    // checked for siblings: other is read as a node, and lane as a track because a track element
    // comes before it.
    const std::string path = writeTemp("script_cases.xml", R"(<?xml version="1.0"?>
<demo>
  <!-- a comment between elements is skipped -->
  <track name="main">
    <effectnode name="landscape" startTime="4.1" stopTime="8.2"/>
    <effectnode name="twist" startTime="12.3" stopTime="15"/>
    <effectnode name="Twist" startTime="0" stopTime="10"/>
    <effectnode name="nosuchscene" startTime="0" stopTime="10"/>
    <effectnode startTime="0" stopTime="10"/>
    <effectnode name="schack" stopTime="10"/>
    <effectnode name="schack" startTime="x" stopTime="10"/>
    <other name="partiklar" startTime="1" stopTime="2"/>
  </track>
  <lane name="second">
    <effectnode name="glowcube" startTime="0" stopTime="10"/>
  </lane>
  <track>
    <effectnode name="glowcube" startTime="20" stopTime="30"/>
  </track>
  <track name="empty"/>
</demo>
<demo><track name="ignored"/></demo>
)");
    testing::internal::CaptureStderr();
    demo->loadScript(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zorv: script \"" + path + "\": 4 elements skipped (a name, or a number for startTime or stopTime, is "
              "missing)\nzorv: script \"" + path + "\": 2 effect nodes name no scene of the show and are left out\n");
    // Seconds become whole milliseconds with the fraction cut, and the stop is the start plus a
    // length cut separately. So 4.1 to 8.2 gives 4099 + 4099 = 8198, and 12.3 to 15 gives 12300 +
    // 2699 = 14999.
    const std::vector<NodeSpan> expected = {
        {"main", "landscape", 4099, 8198}, {"main", "twist", 12300, 14999}, {"main", "partiklar", 1000, 2000},
        {"second", "glowcube", 0, 10000},
    };
    EXPECT_EQ(schedule(*demo), expected);
    std::vector<std::string> names;
    for (const CTrack *track : demo->getTracks())
        names.push_back(track->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"main", "second", "empty"}));
}

TEST_F(DemoTest, MissingScriptOrOneWithoutTracksAddsNothing)
{
    demo->loadScript((std::string(ZORV_BINARY_DIR) + "/no_such_script.xml").c_str());
    // A lane with no track element before it is not picked up.
    const std::string noTracks = writeTemp("notracks.xml", "<demo><lane name=\"x\"/></demo>");
    demo->loadScript(noTracks.c_str());
    EXPECT_TRUE(demo->getTracks().empty());
}

TEST_F(DemoTest, TruncatedScriptKeepsWhatWasParsedAndNoHalfNode)
{
    // The text breaks off inside an attribute name. Only the nodes are checked, so whether track x
    // survives is left open.
    const std::string broken = writeTemp("broken.xml", "<demo><track name=\"x\"><effectnode name=\"twist\" start");
    demo->loadScript(broken.c_str());
    EXPECT_TRUE(schedule(*demo).empty());
}

TEST_F(DemoTest, SavedScriptLoadsBackToTheSameSchedule)
{
    demo->addTrack("main");
    demo->addTrack("overlay");
    demo->addEffectNode("landscape", "main", 0, 40000);
    // Times off the full second must survive being written as decimal seconds and cut back to
    // milliseconds on loading.
    demo->addEffectNode("twist", "main", 4099, 4099);
    demo->addEffectNode("schack", "main", 12300, 2699);
    demo->addEffectNode("partiklar", "overlay", 176000, 8000);
    const std::string path = std::string(ZORV_BINARY_DIR) + "/saved_script.xml";
    demo->saveScript(path.c_str());

    CDemo reloaded;
    for (size_t i = 0; i < scenes.size(); ++i)
        reloaded.addScene(scenes[i]->getName(), scenes[i]);
    reloaded.loadScript(path.c_str());
    EXPECT_EQ(schedule(reloaded), schedule(*demo));

    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Comparing schedules would miss a format change made in both writer and reader, so the text
    // is checked too. stopTime holds the end of the node, not its length.
    EXPECT_NE(text.find("<?xml version=\"1.0\" ?>"), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"landscape\" startTime=\"0.000000\" stopTime=\"40.000000\""), std::string::npos)
        << text;
}

TEST_F(DemoTest, MusicFollowsPauseResumeAndSeeks)
{
    CMusic *music = CEngine::instance()->music;
    music->open("data/music/nylat.mp3");
    music->play(0);
    constexpr int kToleranceMs = 40;  // the silent clock keeps moving between the call and the read

    demo->frame(1000);
    demo->seek(5000);  // running: the music jumps with the timeline
    // The music has played for only a moment, so 6000 shows that seek sets it to the timeline's
    // position instead of moving it by 5000.
    EXPECT_NEAR(music->getPosition(), 6000, kToleranceMs);

    testing::internal::CaptureStdout();
    demo->togglePause();
    const int pausedAt = music->getPosition();
    // Far longer than the tolerance, so a clock still running would show.
    SDL_Delay(150);
    EXPECT_EQ(music->getPosition(), pausedAt);  // stopped
    demo->seek(5000);                           // paused: only the timeline moves
    EXPECT_EQ(music->getPosition(), pausedAt);
    demo->togglePause();                        // resume where the timeline is
    testing::internal::GetCapturedStdout();
    // 6000 plus the 5000 sought while paused.
    EXPECT_NEAR(music->getPosition(), 11000, kToleranceMs);

    demo->seek(-20000);
    EXPECT_EQ(demo->getTime(), 0);
    EXPECT_NEAR(music->getPosition(), 0, kToleranceMs);
}
