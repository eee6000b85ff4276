#pragma once

#include <cstdint>

// Seeded pseudo-random numbers (xorshift64*): the same seed gives the same sequence on every run.
class CRandom
{
public:
    explicit CRandom(std::uint64_t seed);

    // Next raw 32-bit value.
    std::uint32_t next();
    // Uniform in [low, high).
    float uniform(float low, float high);
    // Uniform integer in [0, count).
    int below(int count);
    // True with the given probability (0 to 1).
    bool chance(float probability);

private:
    std::uint64_t state;
};
