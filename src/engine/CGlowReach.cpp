#include "engine/CGlowReach.h"

#include <algorithm>
#include <cmath>

#include "engine/passes/PassConstants.h"

namespace {

using namespace PassConstants;

constexpr int kMarginPx = 2;  // added on each side after every pass: a texel of filtering and rounding

// [low, high) widened by kMarginPx and clamped to [0, size].
void widen(int size, int *low, int *high)
{
    *low = std::clamp(*low - kMarginPx, 0, size);
    *high = std::clamp(*high + kMarginPx, 0, size);
}

ScreenRect rect(int x0, int x1, int y0, int y1)
{
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

void CGlowReach::stretch(int size, int *low, int *high)
{
    // A tap inset by d samples u = x + d (1 - 2x): light at u shows at x = (u - d) / (1 - 2d), which
    // runs monotonically from u (d = 0) to the widest inset's place.
    const double reach = kGlowTaps * static_cast<double>(kGlowTapInset);
    auto farthest = [size, reach](int px) { return (static_cast<double>(px) / size - reach) / (1.0 - 2.0 * reach) * size; };
    const int from = static_cast<int>(std::floor(std::min<double>(*low, farthest(*low))));
    const int to = static_cast<int>(std::ceil(std::max<double>(*high, farthest(*high))));
    *low = from;
    *high = to;
    widen(size, low, high);
}

CGlowReach::CGlowReach(const ScreenRect &lit, const RenderSize &size)
{
    const int square = size.height;  // px, the glow's scratch square
    wrappedColumn = {0, 0, 0, 0};
    if (lit.width <= 0 || lit.height <= 0) {
        cubeArea = verticalArea = horizontalArea = sumArea = {0, 0, 0, 0};
        return;
    }
    // The cube squeezes the render area's width onto the square: scratch x = render x / 2.
    int x0 = lit.x / 2, x1 = (lit.x + lit.width + 1) / 2;
    int y0 = lit.y, y1 = lit.y + lit.height;
    widen(square, &x0, &x1);
    widen(square, &y0, &y1);
    cubeArea = rect(x0, x1, y0, y1);
    stretch(square, &y0, &y1);
    widen(square, &x0, &x1);
    verticalArea = rect(x0, x1, y0, y1);
    stretch(square, &x0, &x1);
    widen(square, &y0, &y1);
    horizontalArea = rect(x0, x1, y0, y1);
    // Back to the render area, the frame's own pixels with it.
    int sx0 = std::min(2 * x0, lit.x), sx1 = std::max(2 * x1, lit.x + lit.width);
    int sy0 = std::min(y0, lit.y), sy1 = std::max(y1, lit.y + lit.height);
    widen(size.width, &sx0, &sx1);
    widen(size.height, &sy0, &sy1);
    sumArea = rect(sx0, sx1, sy0, sy1);
    if (x0 == 0 && sx1 < size.width)
        wrappedColumn = rect(size.width - 1, size.width, sy0, sy1);
    else if (x1 == square && sx0 > 0)
        wrappedColumn = rect(0, 1, sy0, sy1);
}

ScreenRect CGlowReach::lit() const
{
    if (wrappedColumn.width <= 0 || wrappedColumn.height <= 0)
        return sumArea;
    const int x0 = std::min(sumArea.x, wrappedColumn.x);
    const int x1 = std::max(sumArea.x + sumArea.width, wrappedColumn.x + wrappedColumn.width);
    return ScreenRect{x0, sumArea.y, x1 - x0, sumArea.height};
}
