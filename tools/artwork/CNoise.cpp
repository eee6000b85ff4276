/*
 * Builds repeatable gradient noise from two seeded tables: a shuffled permutation and one random
 * angle per entry. at and fractal both go through atPeriod, which blends the four corner values of
 * the lattice cell around the point. The tables are only read after construction, so results
 * depend on nothing but seed, period and arguments.
 */
#include "CNoise.h"

#include <cmath>

#include "CRandom.h"

namespace {

constexpr int kTableSize = 1024;  // lattice points hashed before repeating; larger than any period used
constexpr float kTurn = 6.2831853f;

// Quintic fade of the lattice fraction: zero first and second derivatives at 0 and 1.
float fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// v folded into 0..n-1.
int wrap(int v, int n)
{
    // The remainder takes the sign of v, so -1 with n = 64 gives -1 and is folded to 63.
    const int m = v % n;
    return m < 0 ? m + n : m;
}

}  // namespace

CNoise::CNoise(std::uint64_t seed, int period) : period(period), hash(2 * kTableSize), angles(kTableSize)
{
    CRandom random(seed);
    for (int i = 0; i < kTableSize; ++i) {
        hash[i] = static_cast<std::uint16_t>(i);
        angles[i] = random.uniform(0.0f, kTurn);
    }
    // Shuffles after the angles are drawn; changing the order of the random draws changes the
    // noise of every seed.
    for (int i = kTableSize - 1; i > 0; --i) {
        const int j = random.below(i + 1);
        std::swap(hash[i], hash[j]);
    }
    // The second copy saves a wrap in corner, where a hash value plus iy reaches at most 1023 +
    // 1023 = 2046.
    for (int i = 0; i < kTableSize; ++i)
        hash[kTableSize + i] = hash[i];
}

float CNoise::corner(int ix, int iy, float dx, float dy, int wrapPeriod) const
{
    const int h = hash[hash[wrap(ix, wrapPeriod) % kTableSize] + wrap(iy, wrapPeriod) % kTableSize];
    const float a = angles[h];
    return std::cos(a) * dx + std::sin(a) * dy;
}

float CNoise::atPeriod(float x, float y, int wrapPeriod) const
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float dx = x - fx, dy = y - fy;
    const float u = fade(dx), v = fade(dy);
    const float n00 = corner(ix, iy, dx, dy, wrapPeriod);
    const float n10 = corner(ix + 1, iy, dx - 1, dy, wrapPeriod);
    const float n01 = corner(ix, iy + 1, dx, dy - 1, wrapPeriod);
    const float n11 = corner(ix + 1, iy + 1, dx - 1, dy - 1, wrapPeriod);
    const float top = n00 + (n10 - n00) * u;
    const float bottom = n01 + (n11 - n01) * u;
    // Gradient noise peaks near 0.7; scaled to reach about 1.
    return (top + (bottom - top) * v) * 1.4f;
}

float CNoise::at(float x, float y) const
{
    return atPeriod(x, y, period);
}

float CNoise::fractal(float x, float y, int octaves, float gain) const
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;
    int scale = 1;
    for (int o = 0; o < octaves; ++o) {
        // The period grows with the frequency: moving x by period shifts the second octave by 2 *
        // period cells, one whole repeat there.
        sum += amplitude * atPeriod(x * scale, y * scale, period * scale);
        total += amplitude;
        amplitude *= gain;
        scale *= 2;
    }
    // Dividing by the summed amplitudes keeps the range independent of octaves; three at gain 0.5
    // divide by 1.75. At least one octave is needed.
    return sum / total;
}
