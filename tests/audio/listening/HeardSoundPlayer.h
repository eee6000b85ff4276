#pragma once

// A player in a process of its own, for the tests that stop it: test_listening --player BACKEND FD MUSIC plays MUSIC
// from 50 s through BACKEND for 2.5 s and writes a Report to FD every 7 ms.
namespace HeardSoundPlayer {

constexpr const char *kSwitch = "--player";

struct Report
{
    double atMs;        // steady ms
    double positionMs;  // the music's clock then
};

// Runs the player; the process's exit status.
int run(const char *backend, int fd, const char *music);

}  // namespace HeardSoundPlayer
