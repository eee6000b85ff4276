#pragma once

#include <SDL/SDL.h>

#include <functional>

#include "show/CShowClock.h"

class CDemo;
class CLiveTools;
class CShow;
class CShowWindow;

// The live show's frame loop. Each pass: the timeline's delta from the heard soundtrack, the frame step, the end
// of the show (or its restart with --loop), the window's and the viewer's events in the order they came, the swap.
// Time and events are the pass's arguments, so a test runs this very loop with times and keys of its own; run()
// feeds it SDL's.
class CMainLoop
{
public:
    // Gives the next pending event and true, or false when none is left (SDL_PollEvent's contract).
    using EventSource = bool (*)(SDL_Event *event, void *context);

    // The parts are not owned; tools may be null (no makers' tools). loop: start again at the end of the show.
    CMainLoop(CShow *show, CShowWindow *window, CLiveTools *tools, bool loop);
    CMainLoop(const CMainLoop &) = delete;
    CMainLoop &operator=(const CMainLoop &) = delete;

    // Before the first pass, at SDL ticks ticks (ms): the music starts at musicMs, the engine clock stands at
    // clockStartMs (above 0 after --start, so the show's end comes as if it had played from 0).
    void begin(Uint32 ticks, int musicMs, int clockStartMs);
    // One pass at SDL ticks ticks (ms); after the step it handles every event source gives; false once the show is
    // to end.
    bool pass(Uint32 ticks, EventSource source, void *context);
    // Passes until the show ends, with SDL's clock and events.
    void run();

    // Acts on one event for demo (space pauses, x and z seek 5000 ms); true when it asks to quit
    // (Escape or a window close). Key releases and other events do nothing.
    static bool handleEvent(CDemo *demo, const SDL_Event &event);
    // True once the engine clock (ms since the loop began) has passed the show's length.
    static bool isOver(int engineMs);

    const CShowClock &getClock() const { return clock; }

private:
    CShow *show;
    CShowWindow *window;
    CLiveTools *tools;
    bool loop;
    std::function<void(int, int)> drawOver;  // the tools' readout, made once
    CShowClock clock;
    Uint32 startTicks;    // ms, when the engine clock stood at clockStart
    Uint32 previousTicks; // ms, the last pass
    int clockStart;       // ms
};
