#pragma once

#include "engine/ShowPaths.h"

class CDemo;
class CEngine;

// The whole show in one object: built in the show's order (image decoding started, engine, timeline,
// soundtrack, the five scenes, the schedule), then stepped one frame at a time. Every way of running
// the show (the live loop, the capture, the tools and the tests) builds and steps it through here.
class CShow
{
public:
    // What becomes of the soundtrack: opened to be played by the caller, opened and decoded so the
    // spectrum follows the timeline (offline renders), or not opened (silence).
    enum class Music { Played, FollowsTimeline, Silent };

    // Needs a current GL context with the show's frame target bound; draws at that target's render size. scriptPath null or empty: no
    // schedule, an empty timeline. Lives until the process ends, like every object of the show.
    explicit CShow(Music music, const char *scriptPath = ShowPaths::kScript);
    CShow(const CShow &) = delete;
    CShow &operator=(const CShow &) = delete;

    // One frame: engine clock := engineMs (ms), frame factor from the previous step, then the timeline
    // advanced by deltaMs (ms, unless paused) and the whole frame drawn.
    void step(int engineMs, int deltaMs) { step(demo, engineMs, deltaMs); }
    // The same frame step for another timeline sharing the engine (a bench's empty timeline).
    static void step(CDemo *timeline, int engineMs, int deltaMs);
    // Engine clock := engineMs with no time elapsed for the frame factor (a jump, not a frame).
    void setClock(int engineMs);

    CDemo *getDemo() const { return demo; }
    CEngine *getEngine() const { return engine; }

private:
    CEngine *engine;
    CDemo *demo;  // never freed: the scenes and the timeline live as long as the process
};
