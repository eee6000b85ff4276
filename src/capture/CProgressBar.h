#pragma once

#include <chrono>
#include <cstdio>

// A progress line on a stream: bar, frames done of the total, percent, frames per second, time left.
// On a terminal it redraws in place a few times a second; elsewhere it prints one line per tenth.
class CProgressBar
{
public:
    CProgressBar(int total, FILE *out);

    // Records that done frames are finished; draws when it is time to.
    void update(int done);
    // Draws the final state and ends the line.
    void finish();
    // Frames per second since construction.
    double getRate() const;

private:
    void draw(int done);

    int total;
    FILE *out;
    bool terminal;
    int lastTenth;                                   // tenths already printed when not a terminal
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point lastDraw;
    int done;
};
