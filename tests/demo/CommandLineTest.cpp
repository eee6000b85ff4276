/*
 * Runs CommandLine::parse over three tables of argument lists and compares the option fields it
 * returns with the expected ones. The tables cover the live switches, the capture switches, and
 * the sizes with vsync and loop. A row lists only what its own table checks, so a change to
 * another field passes unseen there. Across the rows, switches match by exact text and case,
 * unknown ones are ignored, and a repeated switch keeps its last value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "demo/CommandLine.h"

TEST(CommandLine, SwitchesTable)
{
    // args plays the part of argv, program name first. Unlike a real argv it has no null pointer
    // after the last entry, so the parser has to stop by argc alone.
    struct Case { std::vector<const char *> args; bool fullscreen; int startTime; } cases[] = {
        {{"zorv"}, true, 0},
        {{"zorv", "--no-fullscreen"}, false, 0},
        {{"zorv", "--time", "60000"}, true, 60000},
        {{"zorv", "--time", "60000", "--no-fullscreen", "--no-fullscreen"}, false, 60000},
        {{"zorv", "--no-fullscreen", "--time", "1500"}, false, 1500},
        {{"zorv", "--time"}, true, 0},                 // no value: start at 0, nothing read past argv
        {{"zorv", "--time", "abc"}, true, 0},          // atoi of a non-number
        {{"zorv", "-no-fullscreen", "--No-Fullscreen", "--no-fullscreenx", "--TIME", "5"}, true, 0},
        {{"zorv", "--time", "--no-fullscreen"}, false, 0},  // the value is itself compared too
        {{"zorv", "--time", "100", "--time", "200"}, true, 200},
    };
    for (const Case &c : cases) {
        CommandLine options = CommandLine::parse(static_cast<int>(c.args.size()), c.args.data());
        // The joined arguments tell the rows apart in a failure message, and EXPECT instead of
        // ASSERT lets the remaining rows run.
        std::string line;
        for (const char *a : c.args)
            line += std::string(a) + " ";
        EXPECT_EQ(options.fullscreen, c.fullscreen) << line;
        EXPECT_EQ(options.startTime, c.startTime) << line;
        EXPECT_FALSE(options.isCapture()) << line;  // the live switches never start a capture
    }
}

// A switch with a value takes the next argument whatever it looks like: --capture followed by
// --no-fullscreen yields a file of that name, and a name with spaces and a semicolon comes back
// unchanged.
TEST(CommandLine, CaptureSwitchesTable)
{
    struct Case
    {
        std::vector<const char *> args;
        std::string file, dir;
        // A later --at replaces the earlier list instead of adding to it: 1 and then 2 leaves {2}.
        std::vector<int> at;
        // 60 and -1 are the values without a switch. A non-number does not fall back to them:
        // --fps abc gives 0.
        int fps, lengthMs;
        // True once a capture file or a frames directory is set; --at or --fps alone leaves it
        // false.
        bool capture;
        // Rows that leave this out expect the default of -1.
        int leadMs = -1;
    } cases[] = {
        {{"zorv"}, "", "", {}, 60, -1, false},
        {{"zorv", "--capture", "show.mp4"}, "show.mp4", "", {}, 60, -1, true},
        {{"zorv", "--capture", "a b;rm -rf x.mp4", "--fps", "30"}, "a b;rm -rf x.mp4", "", {}, 30, -1, true},
        {{"zorv", "--capture"}, "", "", {}, 60, -1, false},               // no value: no capture
        {{"zorv", "--capture-frames", "out", "--at", "0,4000,183999"}, "", "out", {0, 4000, 183999}, 60, -1, true},
        {{"zorv", "--at", "5,,x,7,"}, "", "", {5, 0, 7}, 60, -1, false},  // empty items skipped, atoi of the rest
        {{"zorv", "--capture", "s.mp4", "--length", "2000", "--fps", "abc"}, "s.mp4", "", {}, 0, 2000, true},
        {{"zorv", "--Capture", "s.mp4", "--capture=s.mp4", "--FPS", "5"}, "", "", {}, 60, -1, false},
        {{"zorv", "--capture", "--no-fullscreen"}, "--no-fullscreen", "", {}, 60, -1, true},
        {{"zorv", "--fps", "25", "--fps", "50", "--at", "1", "--at", "2"}, "", "", {2}, 50, -1, false},
        {{"zorv", "--capture-frames", "out", "--at", "9000", "--lead", "400"}, "", "out", {9000}, 60, -1, true, 400},
    };
    for (const Case &c : cases) {
        CommandLine options = CommandLine::parse(static_cast<int>(c.args.size()), c.args.data());
        std::string line;
        for (const char *a : c.args)
            line += std::string(a) + " ";
        EXPECT_EQ(options.captureFile, c.file) << line;
        EXPECT_EQ(options.captureFramesDir, c.dir) << line;
        EXPECT_EQ(options.atTimes, c.at) << line;
        EXPECT_EQ(options.fps, c.fps) << line;
        EXPECT_EQ(options.lengthMs, c.lengthMs) << line;
        EXPECT_EQ(options.isCapture(), c.capture) << line;
        EXPECT_EQ(options.leadMs, c.leadMs) << line;
    }
}

TEST(CommandLine, ScreenSwitchesTable)
{
    struct Case
    {
        std::vector<const char *> args;
        // Both sides fail together: 640x gives -1 and -1, not 640 and a default. A number too
        // large for an int fails as well, and so does --window without a value, whereas --time
        // without one keeps its 0.
        int windowW, windowH;
        bool vsync, loop;
        // 0 and 0 mean that no --size was given, which stays distinct from the -1 pair of an
        // unreadable value.
        int videoW, videoH;
    } cases[] = {
        {{"zorv"}, 1024, 768, true, false, 0, 0},
        {{"zorv", "--window", "640x480", "--no-vsync", "--loop"}, 640, 480, false, true, 0, 0},
        {{"zorv", "--window", "640x480", "--window", "800x600"}, 800, 600, true, false, 0, 0},
        {{"zorv", "--capture", "v.mp4", "--size", "1920x1080"}, 1024, 768, true, false, 1920, 1080},
        // Anything but two positive whole numbers around one x marks the value as unusable.
        {{"zorv", "--window", "640X480"}, -1, -1, true, false, 0, 0},
        {{"zorv", "--window", "640x"}, -1, -1, true, false, 0, 0},
        {{"zorv", "--window", "0x480"}, -1, -1, true, false, 0, 0},
        {{"zorv", "--window", "-640x480"}, -1, -1, true, false, 0, 0},
        {{"zorv", "--window", " 640x480"}, -1, -1, true, false, 0, 0},
        {{"zorv", "--window", "640x480x2"}, -1, -1, true, false, 0, 0},
        {{"zorv", "--window", "99999999999x1"}, -1, -1, true, false, 0, 0},
        {{"zorv", "--window"}, -1, -1, true, false, 0, 0},
        {{"zorv", "--size", "1920x1080 "}, 1024, 768, true, false, -1, -1},
        {{"zorv", "--Loop", "--loop=1", "-no-vsync", "--no-vsync2"}, 1024, 768, true, false, 0, 0},
    };
    for (const Case &c : cases) {
        CommandLine options = CommandLine::parse(static_cast<int>(c.args.size()), c.args.data());
        std::string line;
        for (const char *a : c.args)
            line += std::string(a) + " ";
        EXPECT_EQ(options.windowWidth, c.windowW) << line;
        EXPECT_EQ(options.windowHeight, c.windowH) << line;
        EXPECT_EQ(options.vsync, c.vsync) << line;
        EXPECT_EQ(options.loop, c.loop) << line;
        EXPECT_EQ(options.videoWidth, c.videoW) << line;
        EXPECT_EQ(options.videoHeight, c.videoH) << line;
    }
}
