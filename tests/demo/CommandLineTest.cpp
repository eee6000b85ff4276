#include <gtest/gtest.h>

#include <vector>

#include "demo/CommandLine.h"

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
        CommandLine options = CommandLine::parse(static_cast<int>(c.args.size()), c.args.data());
        std::string line;
        for (const char *a : c.args)
            line += std::string(a) + " ";
        EXPECT_EQ(options.fullscreen, c.fullscreen) << line;
        EXPECT_EQ(options.startTime, c.startTime) << line;
    }
}
