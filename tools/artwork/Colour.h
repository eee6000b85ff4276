#pragma once

// A colour with straight (not premultiplied) alpha; channels 0 to 1.
struct Colour
{
    float r;
    float g;
    float b;
    float a;
};

// Linear mix of two colours, t from 0 (first) to 1 (second), alpha included.
inline Colour mix(const Colour &first, const Colour &second, float t)
{
    return {first.r + (second.r - first.r) * t, first.g + (second.g - first.g) * t,
            first.b + (second.b - first.b) * t, first.a + (second.a - first.a) * t};
}
