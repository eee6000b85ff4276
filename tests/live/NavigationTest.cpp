#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/CMusic.h"
#include "demo/CDemo.h"
#include "app/CMainLoop.h"
#include "live/CTimelineNavigator.h"
#include "engine/CEngine.h"
#include "support/RecordingDemo.h"
#include "support/GLContext.h"

namespace {

// Track "main": landscape 0-40 s, partiklar 40-60 s, glowcube 60-88 s; track "fx": twist 50-55 s.
void addSchedule(CDemo *demo)
{
    demo->addTrack("main");
    demo->addTrack("fx");
    demo->addEffectNode("landscape", "main", 0, 40000);
    demo->addEffectNode("partiklar", "main", 40000, 20000);
    demo->addEffectNode("glowcube", "main", 60000, 28000);
    demo->addEffectNode("twist", "fx", 50000, 5000);
}

// The timeline at ms, running or paused ("toggle" swallowed).
void placeAt(CDemo *demo, int ms, bool paused)
{
    demo->jumpTo(ms, ms);
    if (paused != !demo->isRunning()) {
        testing::internal::CaptureStdout();
        demo->togglePause();
        testing::internal::GetCapturedStdout();
    }
}

// Frame k of a 60 fps run, ms (1000 / 60 per frame, truncated).
int grid(long long k)
{
    return static_cast<int>(k * 1000 / 60);
}

// The beat a show played straight at 60 fps from 0 signals on its frame at ms (a grid time).
int straightRunBeat(int ms)
{
    CMusic music;
    for (long long k = 1; grid(k) <= ms; ++k)
        music.update(grid(k));
    return music.getBeat();
}

}  // namespace

TEST(Navigation, EachKeyMovesTheTimelineWhereItShouldAndTheMusicWithItWhileRunning)
{
    REQUIRE_GL();
    RecordingDemo show;
    CDemo *demo = show.demo.get();
    addSchedule(demo);
    CMusic *music = CEngine::instance()->music;

    struct Case
    {
        const char *what;
        int at;         // ms of timeline time before the key
        bool paused;
        SDLKey key;
        int expected;   // ms after it
    };
    const Case cases[] = {
        {"PageDown: the next node's start", 1000, false, SDLK_PAGEDOWN, 40000},
        {"PageDown: a start on another track counts", 40000, false, SDLK_PAGEDOWN, 50000},
        {"PageDown past the last start stays", 70000, true, SDLK_PAGEDOWN, 70000},
        {"PageUp: the current node's start", 45000, false, SDLK_PAGEUP, 40000},
        {"PageUp a second into a node: its own start", 41000, false, SDLK_PAGEUP, 40000},
        {"PageUp within a node's first second: the one before", 40999, false, SDLK_PAGEUP, 0},
        {"PageUp in the other track's node", 52000, true, SDLK_PAGEUP, 50000},
        {"PageUp after the nodes ended: the last start", 95000, true, SDLK_PAGEUP, 60000},
        {"Home", 70000, false, SDLK_HOME, 0},
        {". paused: the next 60 fps frame", 1000, true, SDLK_PERIOD, 1016},
        {". paused between two frames", 12345, true, SDLK_PERIOD, 12350},
        {", paused: the frame before", 1000, true, SDLK_COMMA, 983},
        {", paused between two frames", 12345, true, SDLK_COMMA, 12333},
        {", paused at 0 stays", 0, true, SDLK_COMMA, 0},
        {". running does nothing", 1000, false, SDLK_PERIOD, 1000},
        {"t leaves the time", 4099, false, SDLK_t, 4099},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto placed = std::chrono::steady_clock::now();
        placeAt(demo, c.at, c.paused);
        music->stop();  // the stream stands still, so its position is exactly where the timeline put it
        CTimelineNavigator navigator(demo);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(navigator.handleEvent(keyPress(c.key)));
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(demo->getTime(), c.expected);
        EXPECT_EQ(!demo->isRunning(), c.paused);
        if (!c.paused) {
            // The stream may sound for the moments between the timeline's jump and the stop, or after a seek.
            const int position = music->getPosition();
            const long long heardMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - placed).count();
            EXPECT_GE(position, c.expected - 1);
            EXPECT_LE(position, c.expected + 1 + heardMs);
        }
        EXPECT_EQ(printed, c.key == SDLK_t ? "4.099\n" : "");
    }

    CTimelineNavigator navigator(demo);
    EXPECT_FALSE(navigator.handleEvent(keyPress(SDLK_x)));  // the viewer's keys are not the navigator's
    EXPECT_FALSE(navigator.handleEvent(keyPress(SDLK_a)));
}

TEST(Navigation, GridTimesAreTheCapturesSixtyFramesPerSecond)
{
    // k * 1000 / 60 truncated: 0, 16, 33, 50, 66, 83, 100, ... 983, 1000.
    EXPECT_EQ(CTimelineNavigator::nextGridTime(0), 16);
    EXPECT_EQ(CTimelineNavigator::nextGridTime(16), 33);
    EXPECT_EQ(CTimelineNavigator::nextGridTime(33), 50);
    EXPECT_EQ(CTimelineNavigator::previousGridTime(50), 33);
    EXPECT_EQ(CTimelineNavigator::previousGridTime(17), 16);
    EXPECT_EQ(CTimelineNavigator::previousGridTime(16), 0);
    int t = 0;
    for (int press = 0; press < 60; ++press)
        t = CTimelineNavigator::nextGridTime(t);
    EXPECT_EQ(t, 1000);  // sixty presses are one second
    for (int press = 0; press < 60; ++press)
        t = CTimelineNavigator::previousGridTime(t);
    EXPECT_EQ(t, 0);
}

TEST(Navigation, LoopRangeWrapsTimelineAndMusicAndIsSetOnlyForward)
{
    REQUIRE_GL();
    RecordingDemo show;
    CDemo *demo = show.demo.get();
    CMusic *music = CEngine::instance()->music;
    music->stop();  // the stream stands still, so its position is exactly where the timeline put it
    CTimelineNavigator navigator(demo);

    testing::internal::CaptureStdout();
    placeAt(demo, 10000, false);
    navigator.handleEvent(keyPress(SDLK_LEFTBRACKET));
    placeAt(demo, 9000, false);
    navigator.handleEvent(keyPress(SDLK_RIGHTBRACKET));  // not after the start: refused
    EXPECT_FALSE(navigator.isLooping());
    placeAt(demo, 12000, false);
    navigator.handleEvent(keyPress(SDLK_RIGHTBRACKET));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "loop from 10.000\nloop end not set: 9.000 is not after the loop start 10.000\n"
              "loop from 10.000 to 12.000\n");
    ASSERT_TRUE(navigator.isLooping());

    // At the end itself the next step wraps at once, carrying what it overshot.
    demo->frame(navigator.advance(300));
    EXPECT_EQ(demo->getTime(), 10300);
    EXPECT_NEAR(music->getPosition(), 10300, 1);
    // Up to the end it plays on; a step that reaches or passes the end starts again from the loop start.
    demo->frame(navigator.advance(1600));
    EXPECT_EQ(demo->getTime(), 11900);
    demo->frame(navigator.advance(100));
    EXPECT_EQ(demo->getTime(), 10000);
    EXPECT_NEAR(music->getPosition(), 10000, 1);
    demo->frame(navigator.advance(4500));  // more than a whole range: what is left of it
    EXPECT_EQ(demo->getTime(), 10500);

    // Paused, nothing wraps; moved past the end by hand, the show plays on from there.
    placeAt(demo, 11990, true);
    demo->frame(navigator.advance(50));
    EXPECT_EQ(demo->getTime(), 11990);
    placeAt(demo, 15000, false);
    demo->frame(navigator.advance(50));
    EXPECT_EQ(demo->getTime(), 15050);

    // Cleared, the end is passed like any other moment.
    testing::internal::CaptureStdout();
    navigator.handleEvent(keyPress(SDLK_BACKSLASH));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loop cleared\n");
    placeAt(demo, 11990, false);
    demo->frame(navigator.advance(50));
    EXPECT_EQ(demo->getTime(), 12040);
}

// Every new way of moving the timeline leaves the beat clock as a show played straight at 60 fps to each
// frame has it; x keeps its catch-up beats.
TEST(Navigation, BeatsAfterEachNewJumpAreThoseOfAStraightRun)
{
    REQUIRE_GL();
    const SDLKey none = SDLK_UNKNOWN;
    struct Row
    {
        const char *what;
        int from;                 // ms the run stands at, after a history with catch-up beats pending
        bool paused;
        int start;                // --start's ms, jumped to before the first frame; -1 for none
        bool loop;                // a loop range from 10 s to 12 s
        std::vector<SDLKey> keys;  // pressed before each frame (none: just the frame)
        std::vector<int> beats;   // getBeat on each frame: from the beat clock's rule, by hand
        bool straight;            // the beats are those of a straight run
    };
    const SDLKey period = SDLK_PERIOD, comma = SDLK_COMMA;
    std::vector<SDLKey> homeThenFrames(31, none);
    homeThenFrames[0] = SDLK_HOME;
    const std::vector<Row> rows = {
        // 150 s is a bar line (75 bars): beat 1 on the first frame past it.
        {"--start 150000", 20000, false, 150000, false, {none, none, none}, {1, 0, 0}, true},
        {"PageDown to 40 s, a bar line", 1000, false, -1, false, {SDLK_PAGEDOWN, none, none}, {1, 0, 0}, true},
        {"PageUp from 41.5 s", 41500, false, -1, false, {SDLK_PAGEUP, none}, {1, 0}, true},
        // From 0 the first beat (number 2) falls past 500 ms: on the 31st frame, at 516.
        {"Home from 70 s", 70000, false, -1, false, homeThenFrames, {}, true},
        // Grid frames 1983, 2000, 2016, 2033: the beat of 2000 falls on the frame after it.
        {". from 1966, paused", 1966, true, -1, false, {period, period, period, period}, {0, 0, 1, 0}, true},
        {", from 2050, paused", 2050, true, -1, false, {comma, comma, comma, comma}, {0, 1, 0, 0}, true},
        // 11.966, 11.983, then 12.000 reaches the end: 10.000, itself a bar line, and 10.016 after it.
        {"loop wrap", 11950, false, -1, true, {none, none, none, none}, {0, 0, 0, 1}, true},
        // x from 11.950 to 16.950: each beat it skipped gets a frame of its own (12.5, 13.0, 13.5, 14.0; the
        // history had 12.0's).
        {"x keeps its catch-up", 11950, false, -1, false, {SDLK_x, none, none, none}, {2, 3, 4, 1}, false},
    };

    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        RecordingDemo show;
        CDemo *demo = show.demo.get();
        addSchedule(demo);
        CTimelineNavigator navigator(demo);
        CMusic *music = CEngine::instance()->music;
        testing::internal::CaptureStdout();
        if (row.loop) {
            placeAt(demo, 10000, false);
            navigator.handleEvent(keyPress(SDLK_LEFTBRACKET));
            placeAt(demo, 12000, false);
            navigator.handleEvent(keyPress(SDLK_RIGHTBRACKET));
        }
        placeAt(demo, row.from, false);
        demo->seek(5000);  // one frame of catch-up, the rest pending: the clock is a beat ahead of a straight run
        demo->frame(0);
        demo->seek(-5000);
        if (row.paused)
            demo->togglePause();
        if (row.start >= 0)
            navigator.jumpTo(row.start);

        std::vector<int> beats, straight;
        for (const SDLKey key : row.keys) {
            SDL_Event event = keyPress(key);
            if (key != none && !navigator.handleEvent(event))
                CMainLoop::handleEvent(demo, event);
            const int now = demo->getTime();
            const int delta = demo->isRunning() ? CTimelineNavigator::nextGridTime(now) - now : 0;
            demo->frame(navigator.advance(delta));
            beats.push_back(music->getBeat());
            straight.push_back(straightRunBeat(demo->getTime()));
        }
        testing::internal::GetCapturedStdout();
        if (!row.beats.empty()) {
            EXPECT_EQ(beats, row.beats);
        } else {  // the Home row: only the last frame has a beat
            std::vector<int> expected(row.keys.size(), 0);
            expected.back() = 2;
            EXPECT_EQ(beats, expected);
        }
        if (row.straight)
            EXPECT_EQ(beats, straight);
        else
            EXPECT_NE(beats, straight);
    }
}
