#include "CRandom.h"

namespace {

constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kStarMultiplier = 0x2545F4914F6CDD1Dull;
constexpr float kTwoTo32 = 4294967296.0f;

// Spreads a small seed over all 64 bits (splitmix64 finaliser); never returns 0 for the seeds used.
std::uint64_t scramble(std::uint64_t z)
{
    z += kGoldenGamma;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

CRandom::CRandom(std::uint64_t seed) : state(scramble(seed))
{
    if (state == 0)
        state = kGoldenGamma;
}

std::uint32_t CRandom::next()
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<std::uint32_t>((state * kStarMultiplier) >> 32);
}

float CRandom::uniform(float low, float high)
{
    // 24 bits keep the quotient strictly below 1 in single precision.
    const float unit = static_cast<float>(next() >> 8) / (kTwoTo32 / 256.0f);
    return low + (high - low) * unit;
}

int CRandom::below(int count)
{
    return count <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(count));
}

bool CRandom::chance(float probability)
{
    return uniform(0.0f, 1.0f) < probability;
}
