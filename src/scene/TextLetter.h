#pragma once

// One character of a scheduled word, animated in, held and animated out.
struct TextLetter
{
    int start;       // ms of local time; shown from the first frame after it
    int end;         // ms of local time; shrinks away once past it
    char text[2];    // the character and a terminating zero
    float speed;     // scale growth per frame-factor unit
    float scale;     // 0 to 0.8, also the alpha
    float direction; // +1 growing in, -1 once full size was reached
    bool growing;    // the scale is moving
    bool active;     // the letter is on screen
    float x, y;      // position handed to the text renderer
};
