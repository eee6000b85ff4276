/*
 * Plays the music while sampling its clock, and sends each sample to the parent process as a raw
 * Report through an inherited descriptor. One executable serves as both player and test runner,
 * chosen by its arguments.
 */
#include "HeardSoundPlayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/CMusic.h"
#include "support/SinkMonitor.h"

namespace HeardSoundPlayer {

constexpr double kPlayMs = 3000.0;
constexpr int kReportEveryMs = 7;

int run(const char *backend, int fd, const char *music)
{
    // Set before the CMusic is made, so that the backend is already named when the music needs it.
    setenv("ZORV_SOUND", backend, 1);
    CMusic player;
    player.open(music);
    player.play(kStartMs);
    const double begin = SinkMonitor::nowMs();
    while (SinkMonitor::nowMs() - begin < kPlayMs) {
        const double at = SinkMonitor::nowMs();
        const double position = player.getClock().positionMs;
        // Stamped midway through the clock reading: 100.0 before and 100.4 after give 100.2.
        const Report report{(at + SinkMonitor::nowMs()) / 2, position};
        if (write(fd, &report, sizeof report) != static_cast<ssize_t>(sizeof report))
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(kReportEveryMs));
    }
    return 0;
}

}  // namespace HeardSoundPlayer

// The test program's entry: the player when asked for, else the tests.
int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], HeardSoundPlayer::kSwitch) == 0)
        return HeardSoundPlayer::run(argv[2], std::atoi(argv[3]), argv[4]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
