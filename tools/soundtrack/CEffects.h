#pragma once

#include <cstdint>

#include "CRandom.h"

class CStereoBuffer;

// Transition sounds: risers before section changes, impacts and falls on them.
class CEffects
{
public:
    explicit CEffects(uint64_t seed);

    // Noise swept up through a band-pass, growing louder from `from` to `to` (seconds), plus a rising tone.
    void riser(CStereoBuffer &bus, double from, double to, float gain);
    // Deep falling boom with a noise burst on a downbeat.
    void impact(CStereoBuffer &bus, CStereoBuffer &send, double at, float gain);
    // Noise swept down from bright to dark over length seconds, fading out.
    void fall(CStereoBuffer &bus, double at, double length, float gain);

private:
    CRandom noise;
};
