/*
 * Turns the argument array into a CommandLine, starting from the struct's defaults and overwriting
 * a field for each switch it recognises. Lists of times and window or video sizes go through two
 * local helpers, which settle what malformed text yields.
 */
#include "demo/CommandLine.h"

#include <cstdio>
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
        // Steps over the comma, or stays on the terminator so that the loop ends: "100,,250" gives
        // 100 and 250.
        item = *end ? end + 1 : end;
    }
    return times;
}

// "WxH" with two positive decimal numbers and nothing else; -1 for both otherwise.
void parseSize(const char *text, int *width, int *height)
{
    int w = 0, h = 0, used = 0;
    // Nine digits at most keep each number within int. The skipped x is not counted, so two
    // conversions mean both numbers were read, and used must then stand at the end of the text: 7
    // for "640x480".
    const bool whole = std::sscanf(text, "%9d%*1[x]%9d%n", &w, &h, &used) == 2 && text[used] == '\0';
    // %d alone would also accept leading spaces and signs.
    const bool digitsOnly = std::strspn(text, "0123456789x") == std::strlen(text);
    if (whole && digitsOnly && w > 0 && h > 0) {
        *width = w;
        *height = h;
    } else {
        *width = *height = -1;
    }
}

}  // namespace

CommandLine CommandLine::parse(int argc, const char *const argv[])
{
    CommandLine options;
    for (int i = 0; i < argc; ++i) {
        // The value is only looked at, not consumed, so the next pass tests it as a switch too. It
        // is null for the last argument, and most switches that need a value are then ignored.
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(argv[i], "--no-fullscreen") == 0)
            options.fullscreen = false;
        else if (std::strcmp(argv[i], "--no-vsync") == 0)
            options.vsync = false;
        else if (std::strcmp(argv[i], "--loop") == 0)
            options.loop = true;
        else if (std::strcmp(argv[i], "--window") == 0)
            parseSize(value ? value : "", &options.windowWidth, &options.windowHeight);
        else if (std::strcmp(argv[i], "--size") == 0)
            parseSize(value ? value : "", &options.videoWidth, &options.videoHeight);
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
        else if (std::strcmp(argv[i], "--lead") == 0 && value)
            options.leadMs = std::atoi(value);
    }
    return options;
}
