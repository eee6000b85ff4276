#include "CPatternFinder.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr float kContrast = 0.1f;    // relative luminance between light and dark stripes
constexpr float kDarkLimit = 0.8f;   // the dark stripes lie below this relative luminance
constexpr int kSampledLines = 128;   // rows (and columns) looked at per picture side, at most
constexpr int kPartPairs = 3;        // light-dark pairs from which a run counts as part of a pattern's area
constexpr int kJitter = 2;           // px a stripe may differ from the one before and still be regular
constexpr float kSpread = 0.5f;      // ... or this fraction of the one before, whichever is more

}  // namespace

CPatternFinder::CPatternFinder(int width, int height)
    : width(width), height(height), rowStep(std::max(1, height / kSampledLines)),
      columnStep(std::max(1, width / kSampledLines)), edges(kContrast, false, kDarkLimit)
{
    positions.reserve(std::max(width, height));
}

int CPatternFinder::scanLine(const float *first, int count, int stride, long long *covered)
{
    int most = 0;
    int lastDirection = 0;
    positions.clear();
    edges.reset();
    // A run of edges ends: with kPartPairs pairs or more it covers its stripes, the outer two at the width of
    // their neighbours.
    auto close = [&]() {
        const int n = static_cast<int>(positions.size());
        const int pairs = (n + 1) / 2;  // n edges bound n + 1 stripes
        most = std::max(most, pairs);
        if (pairs >= kPartPairs) {
            const int from = std::max(0, positions[0] - (positions[1] - positions[0]));
            const int to = std::min(count, positions[n - 1] + (positions[n - 1] - positions[n - 2]));
            *covered += to - from;
        }
    };
    for (int i = 0; i < count; ++i) {
        if (!edges.feed(first[static_cast<long long>(i) * stride]))
            continue;
        const int direction = edges.getDirection();
        const int n = static_cast<int>(positions.size());
        bool regular = n == 0 || direction != lastDirection;
        if (regular && n >= 2) {
            const int previous = positions[n - 1] - positions[n - 2];
            const int stripe = i - positions[n - 1];
            regular = std::abs(stripe - previous) <= std::max(static_cast<float>(kJitter), kSpread * previous);
        }
        if (!regular) {
            if (n >= 2)
                close();
            const int keep = direction != lastDirection && n > 0 ? positions[n - 1] : -1;
            positions.clear();
            if (keep >= 0)
                positions.push_back(keep);
        }
        positions.push_back(i);
        lastDirection = direction;
    }
    if (positions.size() >= 2)
        close();
    return most;
}

CPatternFinder::Result CPatternFinder::find(const float *luminance)
{
    Result result{0, 0};
    long long rowCovered = 0, rows = 0;
    for (int y = rowStep / 2; y < height; y += rowStep, ++rows)
        result.pairs = std::max(result.pairs, scanLine(luminance + static_cast<long long>(y) * width, width, 1,
                                                       &rowCovered));
    long long columnCovered = 0, columns = 0;
    for (int x = columnStep / 2; x < width; x += columnStep, ++columns)
        result.pairs = std::max(result.pairs, scanLine(luminance + x, height, width, &columnCovered));
    const float rowArea = rows ? static_cast<float>(rowCovered) / (rows * width) : 0;
    const float columnArea = columns ? static_cast<float>(columnCovered) / (columns * height) : 0;
    result.area = std::max(rowArea, columnArea);
    return result;
}
