/*
 * Checks CommandLine::parse against tables of argument lists, and CommandLine::helpText against
 * the project's own pages. Each table row is parsed afresh into a new CommandLine, and its
 * arguments are joined into one string that labels whatever check fails. The help test reads
 * Markdown files below ZORV_SOURCE_DIR, so it needs the source tree when it runs; the tables need
 * nothing but their literals.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

// Pins the rules for the live switches: names match exactly, case included, a repeated plain
// switch changes nothing, and of two "--time" values the last one stands, so 100 then 200 gives
// 200.
TEST(CommandLine, SwitchesTable)
{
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
        // Unlike the argv of main, this array has no null pointer after its last element, so parse
        // has to stop by the count alone. For "zorv --time" the count is 2 and index 2 must not be
        // read.
        CommandLine options = CommandLine::parse(static_cast<int>(c.args.size()), c.args.data());
        std::string line;
        for (const char *a : c.args)
            line += std::string(a) + " ";
        // EXPECT and not ASSERT, so one failing row doesn't hide the results of the rows after it.
        EXPECT_EQ(options.fullscreen, c.fullscreen) << line;
        EXPECT_EQ(options.startTime, c.startTime) << line;
        EXPECT_FALSE(options.isCapture()) << line;  // the live switches never start a capture
    }
}

// Only "--capture" or "--capture-frames" with a value makes a capture; "--at", "--fps" and
// "--length" by themselves leave isCapture false. A file name is kept exactly as given, spaces and
// semicolons included, and even a name that looks like a switch is taken as the value.
TEST(CommandLine, CaptureSwitchesTable)
{
    struct Case
    {
        std::vector<const char *> args;
        std::string file, dir;
        // A later "--at" replaces the earlier list and doesn't add to it: 1 and then 2 leaves only
        // 2.
        std::vector<int> at;
        // A value that isn't a number gives 0 and not the default, so "--fps abc" expects 0 where
        // a row without "--fps" expects 60.
        int fps, lengthMs;
        bool capture;
        // Rows that end before this field expect -1, the value when "--lead" isn't given; just the
        // last row sets it.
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

// An unusable size sets both halves to -1, even where one half could be read: "640x" expects -1
// and -1, not 640 and -1. That keeps it apart from a switch not given, which leaves 1024 by 768
// for the window and 0 by 0 for the video. The two sizes are independent, so a bad "--size"
// doesn't touch the window.
TEST(CommandLine, ScreenSwitchesTable)
{
    struct Case
    {
        std::vector<const char *> args;
        int windowW, windowH;
        bool vsync, loop;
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

// Unknown switches are collected and don't stop the parse: "--loop" after "--bogus" is still
// accepted. The argument after a switch that takes a value belongs to that switch, so in "--fps
// --x --y" the "--x" is used up as the value and "--y" alone is reported.
TEST(CommandLine, InformationAndUnknownSwitches)
{
    struct Case
    {
        std::vector<const char *> args;
        bool help, version;
        std::vector<std::string> unknown;
    } cases[] = {
        {{"zorv", "--help"}, true, false, {}},
        {{"zorv", "--version", "--no-fullscreen"}, false, true, {}},
        {{"zorv", "--bogus", "--loop", "--capture=x.mp4", "--"}, false, false, {"--bogus", "--capture=x.mp4", "--"}},
        // Not begun with "--", argv[0], or the value of the switch before: ignored without a word.
        {{"--odd-name", "-h", "help", "-version", "file.mp4"}, false, false, {}},
        {{"zorv", "--capture", "--out.mp4", "--time", "--fast", "--fps", "--x", "--y"}, false, false, {"--y"}},
        {{"zorv", "--Help", "--help=1", "--versions"}, false, false, {"--Help", "--help=1", "--versions"}},
        // A switch without a value takes none, so what follows is judged on its own.
        {{"zorv", "--loop", "--what"}, false, false, {"--what"}},
    };
    for (const Case &c : cases) {
        const CommandLine options = CommandLine::parse(static_cast<int>(c.args.size()), c.args.data());
        std::string line;
        for (const char *a : c.args)
            line += std::string(a) + " ";
        EXPECT_EQ(options.help, c.help) << line;
        EXPECT_EQ(options.version, c.version) << line;
        // Compares whole lists, so the unknown switches must come in the order typed, with none
        // missing or extra.
        EXPECT_EQ(options.unknown, c.unknown) << line;
    }
}

namespace {

// Every "--word" in text, once each.
std::set<std::string> switchesIn(const std::string &text)
{
    std::set<std::string> found;
    // A letter must follow the two dashes, so the dashed rule under a Markdown table header gives
    // no match. Inner dashes are kept and the match ends on a letter: "--capture-frames" is found
    // whole, while "--capture=x.mp4" would give "--capture".
    const std::regex word("--[a-z][a-z-]*[a-z]");
    // The iterator refers to both text and word without copying them, so the two must outlive the
    // loop. The default-constructed end marks the end of the matches.
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it)
        found.insert(it->str());
    return found;
}

// The lines of a page of the source tree (README.md, docs/...) from the heading line start up to the next line
// that begins with "#".
std::string pageSection(const std::string &page, const std::string &start)
{
    // A page that can't be opened isn't reported here: the first getline fails and the section
    // comes back empty.
    std::ifstream file(std::string(ZORV_SOURCE_DIR) + "/" + page);
    std::string line, section;
    bool inside = false;
    while (std::getline(file, line)) {
        // Tested before inside is set for the current line; otherwise the start heading, which
        // itself begins with "#", would end its own section at once. Deeper headings such as "###"
        // end it too.
        if (inside && !line.empty() && line[0] == '#')
            break;
        // The whole line must equal start, so a trailing space on the heading is enough for the
        // section not to be found.
        inside = inside || line == start;
        if (inside)
            section += line + "\n";
    }
    return section;
}

}  // namespace

// "--help" and the README's tables (with the photosensitivity page's) name the same switches; every switch in the
// help is one the parser knows, and the help stays within 79 columns.
TEST(CommandLine, HelpListsEverySwitchTheReadmeNames)
{
    const std::string help = CommandLine::helpText();
    const std::string readme = pageSection("README.md", "## Switches and keys") +
                               pageSection("README.md", "## Recording a video") +
                               pageSection("docs/photosensitivity.md", "## Switches and keys");
    // Stops the test only when all three sections came back empty. If just one is missing, its
    // switches are absent from the readme set and the comparison below can fail instead.
    ASSERT_FALSE(readme.empty());
    // Sets are compared, so a switch may be named several times on either side, but one named on a
    // single side fails.
    EXPECT_EQ(switchesIn(help), switchesIn(readme));
    for (const std::string &name : switchesIn(help)) {
        // Each switch is parsed with nothing after it, so those that take a value must also be
        // recognised without one.
        const char *args[] = {"zorv", name.c_str()};
        EXPECT_TRUE(CommandLine::parse(2, args).unknown.empty()) << name;
    }
    for (const char *key : {"Escape", "Alt+Enter", "space", "x / z"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
    EXPECT_NE(help.find("ZORV_DATA=DIR"), std::string::npos);
    std::istringstream lines(help);
    // getline drops the newline, so it doesn't count towards the 79. The size is in bytes, so a
    // character outside ASCII would count as more than one column.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
}

// Since -1 stands for a switch not given, a negative value has to be raised to 0: "--start -5000"
// expects 0 and so stays distinct from no "--start". The value is taken although it begins with a
// dash.
TEST(CommandLine, StartSwitchTable)
{
    struct Case
    {
        std::vector<const char *> args;
        int startAt;    // ms, -1: not given
        int startTime;  // ms of "--time", which --start leaves alone
    } cases[] = {
        {{"zorv"}, -1, 0},
        {{"zorv", "--start", "150000"}, 150000, 0},
        {{"zorv", "--start", "150000", "--time", "60000"}, 150000, 60000},
        {{"zorv", "--start", "-5000"}, 0, 0},       // no earlier than the show's start
        {{"zorv", "--start"}, 0, 0},                // no value: from 0, nothing read past argv
        {{"zorv", "--start", "abc"}, 0, 0},
        {{"zorv", "--Start", "5", "--start=5", "-start", "5"}, -1, 0},
    };
    for (const Case &c : cases) {
        const CommandLine options = CommandLine::parse(static_cast<int>(c.args.size()), c.args.data());
        std::string line;
        for (const char *a : c.args)
            line += std::string(a) + " ";
        EXPECT_EQ(options.startAt, c.startAt) << line;
        // Checked in each row to show the two times are kept apart: 150000 for "--start" and 60000
        // for "--time" both survive in one command line.
        EXPECT_EQ(options.startTime, c.startTime) << line;
        EXPECT_FALSE(options.isCapture()) << line;
    }
}
