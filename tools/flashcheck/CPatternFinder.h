#pragma once

#include <vector>

#include "CTransitionCounter.h"

// Finds regular light-dark stripes in one picture of relative luminance: along sampled rows and columns, runs
// of edges that alternate light and dark (each a change of at least 0.1 with the darker side below 0.8) at a
// steady spacing. A pattern is there when one run holds more than five light-dark pairs; its area is what the
// runs of three pairs or more cover (the same stripes seen where they are fewer, as a board's near squares
// are), the larger of the rows' and the columns' share.
class CPatternFinder
{
public:
    struct Result
    {
        float area;  // fraction of the picture inside runs of regular stripes
        int pairs;   // the most light-dark pairs in one run
    };

    CPatternFinder(int width, int height);
    // luminance: width x height values, rows top first.
    Result find(const float *luminance);

    static constexpr int kMaxPairs = 5;  // light-dark pairs a run may hold without being a pattern

private:
    // One line of count samples, stride apart; adds the covered samples to covered and returns the most pairs.
    int scanLine(const float *first, int count, int stride, long long *covered);

    int width, height;
    int rowStep, columnStep;  // px between sampled rows, between sampled columns
    CTransitionCounter edges;
    std::vector<int> positions;  // the current run's edges, px along the line
};
