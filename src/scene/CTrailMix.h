#pragma once

// The fast path's frame pass ending: what is known of the trail texture between the passes of a frame,
// and the mixing of a finished scene into the frame and the trail with fewer full-area passes.
class CTrailMix
{
public:
    // The frame was just cleared to black: the trail texture counts as black without copying it.
    static void markBlack();
    // The trail texture holds real pixels again (a reference pass copied into it).
    static void forget();
    static bool isBlack();

    // Frame := 0.9 trail + 0.9 frame (each product rounded to 8 bits, the sum saturated), then
    // trail := frame, as the reference pass leaves them. False, having drawn nothing, where the clear
    // colour is not black (the reference adds it): the caller then draws the reference pass.
    static bool mix();
};
