#include "show/CShowClock.h"

#include <algorithm>
#include <cmath>

namespace {

double average(const double *values, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += values[i];
    return count > 0 ? sum / count : 0.0;
}

}  // namespace

int CShowClock::advance(double nowMs, int wallDeltaMs, const CAudioOutput::Clock &music)
{
    readMs = nowMs;
    if (!music.heard) {
        following = false;
        return wallDeltaMs;
    }
    const double target = music.positionMs + getExpectedLeadMs();
    if (!following || music.generation != generation) {
        // A start or seek puts timeline and music in step at its position; picking up a track already sounding
        // in the same run goes on from where it is heard.
        shownMs = music.generation != generation ? music.startMs : target;
        generation = music.generation;
        following = true;
    }
    if (target <= shownMs)
        return 0;  // the sound has not reached the picture yet: it stands
    const int delta = static_cast<int>(std::floor(target - shownMs));
    shownMs += delta;
    return delta;
}

void CShowClock::frameShown(double nowMs, const CAudioOutput::Clock &music)
{
    newest = (newest + 1) % kFrameHistory;
    leads[newest] = nowMs - readMs;
    if (count < kFrameHistory)
        ++count;
    if (!following || !music.heard || music.generation != generation)
        return;
    newestPicture = (newestPicture + 1) % kFrameHistory;
    pictureLeads[newestPicture] = shownMs - music.positionMs;
    if (pictureCount < kFrameHistory)
        ++pictureCount;
}

double CShowClock::getExpectedLeadMs() const
{
    static_assert(kLeadFrames == 3, "the median below is written for three frames");
    const double a = leads[newest];
    const double b = leads[(newest - 1 + kFrameHistory) % kFrameHistory];
    const double c = leads[(newest - 2 + kFrameHistory) % kFrameHistory];
    switch (std::min(count, kLeadFrames)) {
    case 0: return 0.0;
    case 1: return a;
    case 2: return (a + b) / 2;
    default: return std::max(std::min(a, b), std::min(std::max(a, b), c));
    }
}

double CShowClock::getMeasuredLeadMs() const
{
    return average(pictureLeads, pictureCount);
}
