#pragma once

#include <algorithm>
#include <cmath>

#include "Colour.h"

// A channel value 0..1 as a byte 0..255, rounded and clamped.
inline unsigned char toByte(float value)
{
    return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Perceived brightness (Rec. 601 weights) of a colour's RGB.
inline float luminance(const Colour &c)
{
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}
