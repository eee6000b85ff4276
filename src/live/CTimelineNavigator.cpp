/*
 * Turns key presses into moves of the demo's timeline and keeps a loop range that wraps it. Keys
 * arrive through handleEvent, which reads the current time once and either jumps, steps or changes
 * the range. advance is asked before a frame and uses that same range to decide whether the
 * timeline runs on or comes round. The grid functions are pure integer arithmetic on milliseconds,
 * and the node searches read the demo's tracks afresh on each call, so neither keeps state that
 * could go stale.
 */
#include "live/CTimelineNavigator.h"

#include <SDL/SDL.h>

#include <cstdio>

#include "demo/CDemo.h"
#include "demo/CEffectNode.h"
#include "demo/CTrack.h"

namespace {

constexpr long long kMsPerSecond = 1000;

// ms as the script writes seconds: whole seconds, a point, three decimals.
void printSeconds(const char *before, int ms, const char *after)
{
    // 12345 prints as 12.345 and 5 as 0.005.
    std::printf("%s%d.%03d%s", before, ms / 1000, ms % 1000, after);
}

}  // namespace

CTimelineNavigator::CTimelineNavigator(CDemo *demo) : demo(demo), loopStart(kNone), loopEnd(kNone) {}

bool CTimelineNavigator::handleEvent(const SDL_Event &event)
{
    if (event.type != SDL_KEYDOWN)
        return false;
    const int now = demo->getTime();
    switch (event.key.keysym.sym) {
    case SDLK_PAGEDOWN: {
        // After the last node start there is nowhere to go: the timeline stays, but the key still
        // counts as handled.
        const int next = nextNodeStart(now);
        if (next != kNone)
            jumpTo(next);
        break;
    }
    case SDLK_PAGEUP: jumpTo(currentNodeStart(now)); break;
    case SDLK_HOME: jumpTo(0); break;
    case SDLK_PERIOD: stepFrame(true); break;
    case SDLK_COMMA: stepFrame(false); break;
    case SDLK_LEFTBRACKET: markLoopStart(); break;
    case SDLK_RIGHTBRACKET: markLoopEnd(); break;
    case SDLK_BACKSLASH:
        loopStart = loopEnd = kNone;
        std::puts("loop cleared");
        break;
    case SDLK_t: printSeconds("", now, "\n"); break;
    default: return false;
    }
    // The messages should appear at once even where stdout is a pipe and therefore buffered.
    std::fflush(stdout);
    return true;
}

void CTimelineNavigator::jumpTo(int ms)
{
    demo->jumpTo(ms, ms);
}

int CTimelineNavigator::advance(int deltaMs)
{
    if (!isLooping() || !demo->isRunning() || deltaMs <= 0)
        return deltaMs;
    const int now = demo->getTime();
    // Summed in 64 bits, so a late time plus a large delta cannot overflow.
    const long long reached = static_cast<long long>(now) + deltaMs;
    // A timeline already past the end plays on unwrapped; one standing exactly on the end still
    // wraps.
    if (now > loopEnd || reached < loopEnd)
        return deltaMs;
    const int start = loopStart == kNone ? 0 : loopStart;
    // The remainder keeps a long frame inside the range. Loop 2000 to 5000, time 4990: a delta of
    // 20 overshoots by 10 and lands on 2010, a delta of 7000 overshoots by 6990 and lands on 2990.
    // isLooping has made sure that the divisor is above 0.
    const int over = static_cast<int>((reached - loopEnd) % (loopEnd - start));
    // A run that came round from the start has had its frame there.
    demo->jumpTo(start + over, start);
    return 0;
}

int CTimelineNavigator::gridTime(long long frame)
{
    // Frames 1, 2 and 3 stand at 16, 33 and 50 ms; working from the frame number keeps the
    // truncation from adding up.
    return static_cast<int>(frame * kMsPerSecond / kStepFps);
}

int CTimelineNavigator::nextGridTime(int ms)
{
    // The least frame k with k * 1000 / 60 >= ms + 1.
    const long long frame = ((static_cast<long long>(ms) + 1) * kStepFps + kMsPerSecond - 1) / kMsPerSecond;
    // From 15 this is frame 1 at 16 ms; from 16 it is frame 2 at 33 ms.
    return gridTime(frame);
}

int CTimelineNavigator::previousGridTime(int ms)
{
    // The greatest frame k with k * 1000 / 60 < ms.
    const long long frame = (static_cast<long long>(ms) * kStepFps + kMsPerSecond - 1) / kMsPerSecond - 1;
    // From 33 this is frame 1 at 16 ms, from 34 frame 2 at 33 ms; from 0 the frame is -1, which
    // becomes 0.
    return frame < 0 ? 0 : gridTime(frame);
}

int CTimelineNavigator::nextNodeStart(int ms) const
{
    // Nodes of no length are passed over, here and in currentNodeStart.
    int next = kNone;
    for (const CTrack *track : demo->getTracks())
        for (const CEffectNode *node : track->getNodes())
            if (node->getStop() > node->getStart() && node->getStart() > ms && (next == kNone || node->getStart() < next))
                next = node->getStart();
    return next;
}

int CTimelineNavigator::currentNodeStart(int ms) const
{
    // The latest start at or before limit, and the latest one before it.
    int current = kNone, previous = kNone;
    for (const CTrack *track : demo->getTracks())
        for (const CEffectNode *node : track->getNodes())
            if (node->getStop() > node->getStart() && node->getStart() <= ms && node->getStart() > current)
                current = node->getStart();
    if (current == kNone)
        return 0;
    // With starts at 4000 and 9000, time 10000 goes to 9000 but 9500 goes to 4000. Pressing PageUp
    // again right after a jump therefore keeps moving back.
    if (ms - current >= kPreviousNodeWithin)
        return current;
    for (const CTrack *track : demo->getTracks())
        for (const CEffectNode *node : track->getNodes())
            if (node->getStop() > node->getStart() && node->getStart() < current && node->getStart() > previous)
                previous = node->getStart();
    return previous == kNone ? 0 : previous;
}

void CTimelineNavigator::stepFrame(bool forward)
{
    if (demo->isRunning())
        return;
    const int now = demo->getTime();
    const int target = forward ? nextGridTime(now) : previousGridTime(now);
    // The frame drawn at target gets the beat a 60 fps run gets there, one grid frame after the last.
    demo->jumpTo(target, previousGridTime(target));
}

void CTimelineNavigator::markLoopStart()
{
    loopStart = demo->getTime();
    // An end at or before the new start would leave an empty range, so it is dropped.
    if (loopEnd != kNone && loopEnd <= loopStart)
        loopEnd = kNone;
    printSeconds("loop from ", loopStart, loopEnd == kNone ? "\n" : "");
    if (loopEnd != kNone)
        printSeconds(" to ", loopEnd, "\n");
}

void CTimelineNavigator::markLoopEnd()
{
    const int now = demo->getTime();
    const int start = loopStart == kNone ? 0 : loopStart;
    // A refused end leaves the earlier one in place. Together with markLoopStart this keeps a set
    // end after its start.
    if (now <= start) {
        printSeconds("loop end not set: ", now, "");
        printSeconds(" is not after the loop start ", start, "\n");
        return;
    }
    loopEnd = now;
    printSeconds("loop from ", start, "");
    printSeconds(" to ", loopEnd, "\n");
}
