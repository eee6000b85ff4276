#pragma once

// A player in a process of its own, for the tests that stop it: test_listening --player BACKEND FD MUSIC plays MUSIC
// from 50 s through BACKEND for 3 s and writes a Report to FD every 7 ms.
namespace HeardSoundPlayer {

constexpr const char *kSwitch = "--player";
constexpr int kStartMs = 50000;  // where the player starts the music

struct Report
{
    double atMs;        // steady ms
    double positionMs;  // the music's clock then
};

// Runs the player; the process's exit status.
int run(const char *backend, int fd, const char *music);

}  // namespace HeardSoundPlayer
