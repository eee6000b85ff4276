#pragma once

#include <string>

#include "live/CLiveReload.h"
#include "live/CReadout.h"
#include "live/CTimelineNavigator.h"

union SDL_Event;
class CDemo;
class CTextureManager;

// What the live show offers the people who make it, around the frame step: edits on disk reloaded, the
// navigation keys and loop range, and the F1 readout. A session that uses none of it sees the show as before.
class CLiveTools
{
public:
    // Watches scriptPath's folder and imageFolder; loads the readout's fonts from fontFolder (needs GL).
    CLiveTools(CDemo *demo, CTextureManager *textures, const std::string &scriptPath, const std::string &imageFolder,
               const std::string &fontFolder);

    // Before the first frame: the timeline, the music and the beat clock at ms, as a show played straight there.
    void startAt(int ms) { navigator.jumpTo(ms); }
    // Before each frame: applies the reloads a change on disk asked for; the timeline delta for the frame, which
    // the loop range may have spent on moving the timeline.
    int beforeFrame(int deltaMs)
    {
        reload.apply();
        return navigator.advance(deltaMs);
    }
    // F1 and the navigation keys; false (nothing done) for any other event.
    bool handleEvent(const SDL_Event &event);
    // Between scaling the picture into the window and the swap: the readout, when shown.
    void drawOver(int width, int height) const { readout.draw(width, height); }
    // The main loop's sound clock, whose lead the readout shows.
    void watchClock(const CShowClock *clock) { readout.setClock(clock); }
    // After the swap: counts the frame for the readout.
    void frameShown() { readout.countFrame(); }

    const CTimelineNavigator &getNavigator() const { return navigator; }
    const CReadout &getReadout() const { return readout; }

private:
    CTimelineNavigator navigator;
    CLiveReload reload;
    CReadout readout;
};
