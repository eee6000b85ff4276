#pragma once

#include "engine/CBitmapFont.h"

class CDemo;
class CShowClock;
class CTimelineNavigator;

// The makers' readout (F1): timeline time, each track's active node, the loop range, frame rate and time,
// the render path and size, and the sound path with its latency and the picture's lead over the sound, as text on a dark backing in the window's top-left corner. It is drawn into the
// window after the picture was scaled there, so it never reaches the frame buffer the passes read.
class CReadout
{
public:
    static constexpr int kFonts = 3;         // sizes of the bitmap font, smallest first
    static constexpr int kMaxLines = 12;
    static constexpr int kLineChars = 72;    // bytes per line, the terminating NUL included
    static constexpr int kFrameHistory = 1024;  // frame times kept for the rate: the most per second it counts

    // Loads the readout's fonts from fontFolder ("data/..." as the show names it; needs a GL context); a font
    // that does not load is one line on stderr. Hidden until toggled.
    CReadout(const CDemo *demo, const CTimelineNavigator *navigator, const char *fontFolder);
    CReadout(const CReadout &) = delete;
    CReadout &operator=(const CReadout &) = delete;

    void toggle() { shown = !shown; }
    // The clock whose measured lead is shown (nullptr: none).
    void setClock(const CShowClock *clock) { showClock = clock; }
    bool isShown() const { return shown; }

    // Counts a frame that was just shown, at ms of a steady clock (the other overload reads it).
    void countFrame();
    void countFrame(double ms);
    // Frames shown in the last second before the last one counted, and the time between the last two (ms).
    int framesPerSecond() const;
    double frameMs() const;

    // The readout's text, one line per entry; returns the number of lines.
    int compose(char lines[kMaxLines][kLineChars]) const;

    // The font (index into the sizes) and the whole-number scale for a window windowHeight px high: glyphs of
    // about a 36th of the window's height, never smaller than the smallest size.
    struct Size
    {
        int font;
        int scale;
    };
    Size sizeFor(int windowHeight) const;

    // When shown: draws the readout into the window's frame buffer (bound), width x height px; every GL
    // state it touches is restored.
    void draw(int width, int height) const;

private:
    const CDemo *demo;
    const CTimelineNavigator *navigator;
    const CShowClock *showClock = nullptr;
    CBitmapFont fonts[kFonts];
    bool shown;
    double frameTimes[kFrameHistory];  // ms of a steady clock, ring
    int frameCount;                    // frames counted, up to kFrameHistory
    int newest;                        // index of the last one counted
};
