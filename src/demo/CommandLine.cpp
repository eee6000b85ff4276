#include "demo/CommandLine.h"

#include <cstdlib>
#include <cstring>

namespace {

// The ms values of a comma-separated list; empty items are skipped, others go through atoi.
std::vector<int> parseTimes(const char *list)
{
    std::vector<int> times;
    const char *item = list;
    while (*item) {
        const char *end = std::strchr(item, ',');
        if (!end)
            end = item + std::strlen(item);
        if (end > item)
            times.push_back(std::atoi(std::string(item, end).c_str()));
        item = *end ? end + 1 : end;
    }
    return times;
}

}  // namespace

CommandLine CommandLine::parse(int argc, const char *const argv[])
{
    CommandLine options;
    for (int i = 0; i < argc; ++i) {
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(argv[i], "--no-fullscreen") == 0)
            options.fullscreen = false;
        else if (std::strcmp(argv[i], "--time") == 0)
            options.startTime = value ? std::atoi(value) : 0;
        else if (std::strcmp(argv[i], "--capture") == 0 && value)
            options.captureFile = value;
        else if (std::strcmp(argv[i], "--capture-frames") == 0 && value)
            options.captureFramesDir = value;
        else if (std::strcmp(argv[i], "--at") == 0 && value)
            options.atTimes = parseTimes(value);
        else if (std::strcmp(argv[i], "--fps") == 0 && value)
            options.fps = std::atoi(value);
        else if (std::strcmp(argv[i], "--length") == 0 && value)
            options.lengthMs = std::atoi(value);
    }
    return options;
}
