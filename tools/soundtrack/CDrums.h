#pragma once

#include <cstdint>

#include "CRandom.h"

class CStereoBuffer;

// The drum kit; every hit is added onto the given buses at a time in seconds.
class CDrums
{
public:
    explicit CDrums(uint64_t seed);

    // Pitch-swept sine kick, body near 86 Hz; punch scales its short 300 Hz knock.
    void kick(CStereoBuffer &bus, double at, float gain, float punch);
    // Three quick noise bursts and a tail, band-passed around 1.4 kHz.
    void clap(CStereoBuffer &bus, CStereoBuffer &send, double at, float gain);
    // Short bright snare for fills and rolls.
    void snare(CStereoBuffer &bus, CStereoBuffer &send, double at, float gain);
    // High-passed noise tick; open hats ring longer. pan -1 (left) to 1 (right).
    void hat(CStereoBuffer &bus, double at, float gain, bool open, float pan);
    // Long bright cymbal wash.
    void crash(CStereoBuffer &bus, CStereoBuffer &send, double at, float gain);

private:
    CRandom noise;
};
