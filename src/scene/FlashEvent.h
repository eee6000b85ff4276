#pragma once

// At a local time, write a value into a float of the scene and optionally flash white.
struct FlashEvent
{
    int time;       // ms of local time; fires on the first frame strictly after it
    float alpha;    // strength of the white flash, 1 falling by 0.03 per frame-factor unit
    float *target;  // where value is written
    float value;
    bool finished;  // no (more) flash to draw
    bool fired;     // value has been written
};
