/*
 * Keeps a grid of floats in one vector and samples, stamps, blurs and rescales it in place. Reads
 * beyond the edge either fold round to the opposite side, which keeps tiling pictures seamless, or
 * take the border value. Blurring works line by line, first along rows and then along columns.
 */
#include "CField.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBoxPasses = 3;  // three box blurs approximate a gaussian

// v folded into 0..n-1.
int wrap(int v, int n)
{
    // The remainder takes the sign of v: with n = 8, -1 gives -1 and is lifted to 7.
    const int m = v % n;
    return m < 0 ? m + n : m;
}

}  // namespace

CField::CField(int width, int height, float fill)
    : width(width), height(height), values(static_cast<size_t>(width) * height, fill)
{
}

float CField::wrapped(int x, int y) const
{
    return values[index(wrap(x, width), wrap(y, height))];
}

float CField::sample(float x, float y) const
{
    x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(height - 1));
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    // In the last column or row both neighbours coincide, so nothing past the edge is read.
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float fx = x - x0, fy = y - y0;
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return top + (bottom - top) * fy;
}

void CField::stampMax(const CField &other, int x, int y, float value)
{
    for (int sy = 0; sy < other.height; ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= height)
            continue;
        for (int sx = 0; sx < other.width; ++sx) {
            const int tx = x + sx;
            if (tx < 0 || tx >= width)
                continue;
            float &cell = at(tx, ty);
            // Overlapping stamps keep the larger value instead of adding up.
            cell = std::max(cell, value * other.at(sx, sy));
        }
    }
}

void CField::blur(float radius, bool wrap)
{
    // Each box pass of half-width r has variance r(r+1)/3; three passes reach the requested sigma.
    const int r = static_cast<int>(std::lround(std::sqrt(radius * radius + 0.25f) - 0.5f));
    // Radius 2 gives r = 2; below about 0.87 r rounds to 0 and the field stays unchanged.
    if (r <= 0)
        return;
    for (int pass = 0; pass < kBoxPasses; ++pass) {
        boxPass(r, true, wrap);
        boxPass(r, false, wrap);
    }
}

void CField::boxPass(int radius, bool horizontal, bool wrapEdges)
{
    const int length = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    const float scale = 1.0f / (2 * radius + 1);
    // Each line is copied first, since the window still needs original values after their cells
    // have been averaged.
    std::vector<float> line(length), out(length);
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            line[i] = horizontal ? at(i, l) : at(l, i);
        auto get = [&](int i) {
            return wrapEdges ? line[wrap(i, length)] : line[std::clamp(i, 0, length - 1)];
        };
        float sum = 0.0f;
        for (int i = -radius; i <= radius; ++i)
            sum += get(i);
        for (int i = 0; i < length; ++i) {
            out[i] = sum * scale;
            // Slides the window by one cell, so the cost per cell does not grow with the radius.
            // With radius 1, leaving i = 0 adds cell 2 and drops cell -1.
            sum += get(i + radius + 1) - get(i - radius);
        }
        for (int i = 0; i < length; ++i)
            (horizontal ? at(i, l) : at(l, i)) = out[i];
    }
}

void CField::normalize(float low, float high)
{
    const float lo = minimum(), hi = maximum();
    // A flat field would divide by zero; with a span of 1 every value becomes low.
    const float span = hi > lo ? hi - lo : 1.0f;
    for (float &v : values)
        v = low + (v - lo) / span * (high - low);
}

float CField::minimum() const
{
    // Needs a field with at least one value, as does maximum.
    return *std::min_element(values.begin(), values.end());
}

float CField::maximum() const
{
    return *std::max_element(values.begin(), values.end());
}
