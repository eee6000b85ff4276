#pragma once

#include "audio/CAudioOutput.h"

// Each frame's timeline advance. While the soundtrack is heard it is the advance of the heard position, carried
// forward by the time the frame is expected to take to reach the screen, so the picture on screen belongs to the
// sound heard at that moment; otherwise (paused, silent, past the track's end) the wall-clock delta.
class CShowClock
{
public:
    static constexpr int kFrameHistory = 8;  // recent frames whose measured leads are averaged for the readout
    static constexpr int kLeadFrames = 3;    // recent frames whose middle read-to-swap time predicts the next one's

    // The timeline delta (ms, never below 0 while the music leads) for the frame whose clock is read at nowMs (ms of
    // a steady clock), wallDeltaMs after the previous one, with the music's clock as read now.
    int advance(double nowMs, int wallDeltaMs, const CAudioOutput::Clock &music);
    // After the frame's swap at nowMs, with the music's clock read then: measures the time to the swap and how far
    // the picture led the sound.
    void frameShown(double nowMs, const CAudioOutput::Clock &music);

    // True while the timeline follows the heard position.
    bool isFollowing() const { return following; }
    // ms from reading the clock to the swap, expected for the next frame: the median of the last kLeadFrames, which
    // follows a change of cost within two frames and ignores a single odd one.
    double getExpectedLeadMs() const;
    // ms the last shown frames' pictures stood ahead of the sound heard at their swap (negative: behind), averaged.
    double getMeasuredLeadMs() const;

private:
    bool following = false;
    unsigned generation = 0;
    double shownMs = 0.0;        // track ms the timeline has been carried to
    double readMs = 0.0;         // steady ms when the last frame read the clock
    double leads[kFrameHistory] = {};     // ms from read to swap
    double pictureLeads[kFrameHistory] = {};  // ms the picture stood ahead of the sound at the swap
    int count = 0;               // frames in leads, up to kFrameHistory
    int pictureCount = 0;        // frames in pictureLeads
    int newest = kFrameHistory - 1;        // index of the last one written; the first goes to 0
    int newestPicture = kFrameHistory - 1;
};
