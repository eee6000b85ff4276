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

    // While on, a mix over a black trail draws nothing and copies the frame unmixed into the trail
    // texture: the overlay pass that reads it next multiplies it by pendingLevel() as it goes.
    static void deferBlackMix(bool on);
    // True when the last mix was deferred and nobody has taken it yet.
    static bool pending();
    // The 8-bit level a pending mix multiplies the trail texture by (the mix's 0.9).
    static int pendingLevel();
    // Draws a pending mix where the overlay pass cannot take it: frame and trail := 0.9 frame.
    static void finishPending();
    // The overlay pass took the pending mix into its picture.
    static void takePending();
};
