#include "CCellNoise.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CRandom.h"

namespace {

constexpr float kJitter = 0.85f;  // how far a point may stray from its cell's centre, in cell widths
constexpr int kReach = 2;         // cells searched on each side of the query's cell

// v folded into 0..n-1.
int wrap(int v, int n)
{
    const int m = v % n;
    return m < 0 ? m + n : m;
}

}  // namespace

CCellNoise::CCellNoise(std::uint64_t seed, int cells)
    : cells(cells), pointX(cells * cells), pointY(cells * cells), values(cells * cells)
{
    CRandom random(seed);
    const float margin = (1.0f - kJitter) / 2.0f;
    for (int i = 0; i < cells * cells; ++i) {
        pointX[i] = margin + random.uniform(0.0f, kJitter);
        pointY[i] = margin + random.uniform(0.0f, kJitter);
        values[i] = random.uniform(0.0f, 1.0f);
    }
}

CCellNoise::Result CCellNoise::at(float x, float y) const
{
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    const float far = std::numeric_limits<float>::max();
    Result result{far, far, far, 0};
    float nearX = 0.0f, nearY = 0.0f;  // offset of the nearest point from (x, y)
    for (int oy = -kReach; oy <= kReach; ++oy)
        for (int ox = -kReach; ox <= kReach; ++ox) {
            const int gx = cx + ox, gy = cy + oy;
            const int id = wrap(gy, cells) * cells + wrap(gx, cells);
            const float dx = gx + pointX[id] - x, dy = gy + pointY[id] - y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < result.nearest) {
                result.second = result.nearest;
                result.nearest = d;
                result.cell = id;
                nearX = dx, nearY = dy;
            } else if (d < result.second) {
                result.second = d;
            }
        }
    // The border with another point is the bisector of the two points; its distance is measured along their link.
    for (int oy = -kReach; oy <= kReach; ++oy)
        for (int ox = -kReach; ox <= kReach; ++ox) {
            const int gx = cx + ox, gy = cy + oy;
            const int id = wrap(gy, cells) * cells + wrap(gx, cells);
            const float dx = gx + pointX[id] - x, dy = gy + pointY[id] - y;
            const float lx = dx - nearX, ly = dy - nearY;
            const float length = std::sqrt(lx * lx + ly * ly);
            if (length < 1e-6f)
                continue;
            const float mx = (dx + nearX) * 0.5f, my = (dy + nearY) * 0.5f;
            result.edge = std::min(result.edge, (mx * lx + my * ly) / length);
        }
    return result;
}
