#pragma once

#include <cstdint>
#include <vector>

// Gradient noise on an integer lattice that repeats every period cells in x and y (so it tiles).
class CNoise
{
public:
    // period in lattice cells; the noise at (x + period, y) equals that at (x, y).
    CNoise(std::uint64_t seed, int period);

    // Noise at (x, y) in lattice units, about -1 to 1.
    float at(float x, float y) const;
    // Sum of octaves, each twice the frequency and gain times the amplitude; about -1 to 1.
    // Tiles with the same period as at() while x and y stay in lattice units of the first octave.
    float fractal(float x, float y, int octaves, float gain = 0.5f) const;

private:
    // Gradient dotted with the offset (dx, dy) from lattice point (ix, iy), wrapped by period * scale.
    float corner(int ix, int iy, float dx, float dy, int period) const;
    float atPeriod(float x, float y, int period) const;

    int period;                      // lattice cells
    std::vector<std::uint16_t> hash; // permutation, doubled
    std::vector<float> angles;       // radians, one gradient direction per hash value
};
