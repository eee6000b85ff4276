#pragma once

#include <vector>

#include "CTransitionCounter.h"

// Finds regular light-dark stripes in one picture of relative luminance: along sampled rows and columns, runs
// of edges that alternate light and dark (each a change of at least 0.1 with the darker side below 0.8) at a
// steady spacing. A run of more than five light-dark pairs covers the stripes it spans; the pattern's area is
// the larger of what the rows' and the columns' runs cover.
class CPatternFinder
{
public:
    struct Result
    {
        float area;  // fraction of the picture inside runs of more than kMaxPairs pairs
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
