#pragma once

struct CommandLine;

// The program: answers --help and --version, checks for data and a display, then renders offline or opens the
// window, builds the show with the makers' tools and runs its loop until the show ends.
class CApplication
{
public:
    // The process's exit status: 0 after the show, 1 when it cannot start (one line on stderr says why). version:
    // what --version prints after the program's name.
    static int run(const CommandLine &options, const char *version);
};
