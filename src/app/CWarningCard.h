#pragma once

#include <SDL/SDL.h>

#include "engine/CBitmapFont.h"

// The viewer's warning before the first flash: what the show contains and how to watch it gently, drawn into
// the window while the scenes are built, so it costs no time where building takes longer than reading it.
class CWarningCard
{
public:
    static constexpr int kFonts = 2;           // sizes of the bitmap font, smallest first
    static constexpr Uint32 kReadingMs = 5000; // ms the card stays at least, unless a key ends it

    // Loads the card's fonts from fontFolder ("data/..." as the show names it; needs a GL context).
    explicit CWarningCard(const char *fontFolder);
    CWarningCard(const CWarningCard &) = delete;
    CWarningCard &operator=(const CWarningCard &) = delete;

    // Draws the card into the window of width x height px and shows it (buffer swap); the show's frame target
    // is bound again after, and every other GL state it touches is put back.
    void show(int width, int height);
    // Keeps the card until kReadingMs after show() or a key press; false when the viewer closed the window
    // or pressed Escape (the show is not to start). Key and other events before that are used up.
    bool hold();
    // True when the key that ended the card was g: the viewer asked for the gentle mode.
    bool gentleAsked() const { return gentle; }

    // The card's lines, first to last.
    static const char *const kLines[];
    static const int kLineCount;

private:
    CBitmapFont fonts[kFonts];
    Uint32 shownAt = 0;  // SDL ticks of show()
    bool gentle = false;
};
