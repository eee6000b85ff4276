#pragma once

// The show's two switches.
struct CommandLine
{
    bool fullscreen = true;  // false once "--no-fullscreen" was seen
    int startTime = 0;       // ms, where the music starts; 0 when "--time" has no value

    // Reads every argument (argv[0] included); unknown ones are ignored.
    static CommandLine parse(int argc, const char *const argv[]);
};
