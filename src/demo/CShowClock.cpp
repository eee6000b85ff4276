#include "demo/CShowClock.h"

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
    const int used = std::min(count, kLeadFrames);
    double recent[kLeadFrames];
    for (int i = 0; i < used; ++i)
        recent[i] = leads[(newest - i + kFrameHistory) % kFrameHistory];
    std::sort(recent, recent + used);
    return used == 0 ? 0.0 : used % 2 ? recent[used / 2] : (recent[used / 2 - 1] + recent[used / 2]) / 2;
}

double CShowClock::getMeasuredLeadMs() const
{
    return average(pictureLeads, pictureCount);
}
