#pragma once

union SDL_Event;
class CDemo;

// The keys that move the show for its makers, and the loop range. Every move puts the timeline, the music
// (while running) and the beat clock where a show played straight to that time would have them.
//   PageDown / PageUp  start of the next node / of the current one (within its first second: the previous one)
//   Home               0
//   . and ,            while paused: one frame of the 60 fps grid forward / back
//   [ ] and \          loop range start and end at the current time; \ clears it
//   t                  prints the timeline time as the script writes it (seconds, three decimals)
class CTimelineNavigator
{
public:
    static constexpr int kStepFps = 60;             // frames per second of the grid . and , step on
    static constexpr int kPreviousNodeWithin = 1000;  // ms into a node within which PageUp goes to the one before
    static constexpr int kNone = -1;                // no loop start or end

    explicit CTimelineNavigator(CDemo *demo);

    // Acts on a key press of the table above; false (nothing done) for any other event.
    bool handleEvent(const SDL_Event &event);

    // Moves the timeline to ms (not below 0) as a show played straight there; for --start and the keys.
    void jumpTo(int ms);
    // The timeline delta for the coming frame of a running show: when it would carry the timeline from
    // before the loop's end to or past it, the timeline moves to the loop start plus what it overshot (the
    // music with it) and 0 is returned; otherwise deltaMs.
    int advance(int deltaMs);

    int getLoopStart() const { return loopStart; }  // ms, kNone when not set
    int getLoopEnd() const { return loopEnd; }      // ms, kNone when not set
    // True when the loop range wraps: an end is set after its start (0 when no start was set).
    bool isLooping() const { return loopEnd != kNone && loopEnd > (loopStart == kNone ? 0 : loopStart); }

    // Times of the 60 fps grid (ms, truncated as a capture's frames are): frame k stands at k * 1000 / 60.
    static int gridTime(long long frame);
    // The first grid time after ms and the last one before it (0 at the least).
    static int nextGridTime(int ms);
    static int previousGridTime(int ms);

private:
    // Start of the first node after ms (any track), or kNone.
    int nextNodeStart(int ms) const;
    // Start of the node ms lies in or after (the latest start at or before ms), or, within its first
    // kPreviousNodeWithin ms, the latest start before that one; 0 when there is none.
    int currentNodeStart(int ms) const;
    void stepFrame(bool forward);
    void markLoopStart();
    void markLoopEnd();

    CDemo *demo;
    int loopStart;  // ms, kNone when not set
    int loopEnd;    // ms, kNone when not set
};
