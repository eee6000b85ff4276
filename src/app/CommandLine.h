#pragma once

#include <string>
#include <vector>

constexpr int kDefaultCaptureFps = 60;     // frames per second of show time in a capture
constexpr int kDefaultWindowWidth = 1024;  // px, the window of "--no-fullscreen" without "--window"
constexpr int kDefaultWindowHeight = 768;  // px

// The show's switches: those of a live run, those of an offline capture, and the two that only inform.
struct CommandLine
{
    bool fullscreen = true;  // false once "--no-fullscreen" was seen
    int startTime = 0;       // ms, where the music starts; 0 when "--time" has no value
    int windowWidth = kDefaultWindowWidth;    // px, "--window WxH"; -1 (both) when the value is no WxH
    int windowHeight = kDefaultWindowHeight;  // px
    bool vsync = true;       // false once "--no-vsync" was seen: swaps do not wait for the display
    bool loop = false;       // "--loop": the show starts again when it ends, until Escape
    int startAt = -1;        // ms, "--start MS": timeline, music and engine clock begin there; -1 when not given
    bool warning = true;     // false once "--no-warning" was seen: no photosensitivity card before the show
    bool gentle = false;     // "--gentle": flashes and moving patterns kept within the broadcast limits (live and
                             // captured)

    std::string captureFile;        // "--capture FILE": render the show into this video
    std::string captureFramesDir;   // "--capture-frames DIR": render still frames into this folder
    std::vector<int> atTimes;       // ms of timeline time, "--at MS[,MS...]", in the order given
    int fps = kDefaultCaptureFps;   // "--fps N", frames per second of a capture (atoi; checked by the capture)
    int lengthMs = -1;              // "--length MS", ms of show to capture; -1: the whole show
    int videoWidth = 0;             // px, "--size WxH" of a captured video; 0: the render area's; -1 (both): no WxH
    int videoHeight = 0;            // px
    int leadMs = -1;                // "--lead MS": each still is reached by a seek to MS before it; -1: from 0
    std::string renderSize;         // "--render-size WxH|native|classic" as given; empty: the default
    int supersample = 1;            // "--supersample N": a capture draws at N x and filters down (atoi; checked)

    bool help = false;              // "--help": print the switches and keys, start nothing
    bool version = false;           // "--version": print the version, start nothing
    std::vector<std::string> unknown;  // arguments after argv[0] that begin with "--", name no switch and are
                                       // no switch's value, in the order given

    // Reads every argument (argv[0] included); unknown ones change nothing but are listed in unknown.
    static CommandLine parse(int argc, const char *const argv[]);
    // True when a capture switch asks for an offline render instead of the live show.
    bool isCapture() const { return !captureFile.empty() || !captureFramesDir.empty(); }

    // What "--help" prints: usage, every switch and key the show knows, and where it finds its data.
    static std::string helpText();
};
