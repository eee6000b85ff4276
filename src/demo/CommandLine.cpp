#include "demo/CommandLine.h"

#include <cstdlib>
#include <cstring>

CommandLine CommandLine::parse(int argc, const char *const argv[])
{
    CommandLine options;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-fullscreen") == 0)
            options.fullscreen = false;
        else if (std::strcmp(argv[i], "--time") == 0)
            options.startTime = i + 1 < argc ? std::atoi(argv[i + 1]) : 0;
    }
    return options;
}
