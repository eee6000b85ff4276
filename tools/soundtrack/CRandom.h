#pragma once

#include <cstdint>

// Seeded noise source (xorshift64*), independent of the C library's rand so the music never shifts the show's.
class CRandom
{
public:
    explicit CRandom(uint64_t seed) : state(seed ? seed : 1) {}

    // Uniform in [-1, 1).
    float bipolar()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const uint64_t r = state * 0x2545F4914F6CDD1DULL;
        return static_cast<float>(static_cast<double>(r >> 40) / (1ULL << 23) - 1.0);
    }

private:
    uint64_t state;
};
