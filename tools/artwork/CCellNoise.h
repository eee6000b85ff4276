#pragma once

#include <cstdint>
#include <vector>

// Distances to the nearest feature points of a jittered grid that repeats every cells cells (tileable Voronoi).
class CCellNoise
{
public:
    struct Result
    {
        float nearest;  // distance to the nearest point, in cell units
        float second;   // distance to the second nearest point, in cell units
        float edge;     // distance to the nearest cell border, in cell units
        int cell;       // index of the nearest point's cell, for a per-cell value
    };

    CCellNoise(std::uint64_t seed, int cells);

    // Nearest distances at (x, y) given in cell units (0 to cells across one tile).
    Result at(float x, float y) const;
    // A stable value 0..1 for a cell index from Result::cell.
    float cellValue(int cell) const { return values[cell]; }

private:
    int cells;                  // per side
    std::vector<float> pointX;  // in-cell offsets 0..1
    std::vector<float> pointY;
    std::vector<float> values;
};
