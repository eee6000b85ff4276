#pragma once

#include <chrono>
#include <cstdio>

// Frames done of the total, percent, frames per second and time left: redrawn in place on a terminal, else per tenth.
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
