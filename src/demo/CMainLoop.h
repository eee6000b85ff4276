#pragma once

union SDL_Event;
class CDemo;

// The live show's loop decisions, one pass at a time: what an event does and when the show is over.
class CMainLoop
{
public:
    // Acts on one event for demo (space pauses, x and z seek 5000 ms); true when it asks to quit
    // (Escape or a window close). Key releases and other events do nothing.
    static bool handleEvent(CDemo *demo, const SDL_Event &event);
    // True once the engine clock (ms since the loop began) has passed the show's length.
    static bool isOver(int engineMs);
};
