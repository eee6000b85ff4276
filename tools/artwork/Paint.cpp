/*
 * Shapes are turned into a coverage from 0 to 1 per pixel, measured from the pixel's centre, and
 * written to a field as value times coverage. Discs and strokes each scan a box around the shape
 * and write through raise, which keeps the larger of old and new. Overlapping marks therefore
 * never add up, and their painting order does not matter. A rounded frame is first built as a
 * closed polyline, then painted as a stroke.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>

namespace {

// Distance px from p to the segment from a to b.
float distanceToSegment(Point p, Point a, Point b)
{
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float lengthSquared = abx * abx + aby * aby;
    // A segment of zero length would divide by zero; t = 0 measures to a instead.
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * abx + (p.y - a.y) * aby) / lengthSquared : 0.0f;
    // Stopping at the end points is what makes stroke ends round.
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = p.x - (a.x + abx * t), dy = p.y - (a.y + aby * t);
    return std::sqrt(dx * dx + dy * dy);
}

// Sets the cell at (x, y) to at least value; cells outside the field are ignored.
void raise(CField &field, int x, int y, float value)
{
    if (x < 0 || y < 0 || x >= field.getWidth() || y >= field.getHeight())
        return;
    float &cell = field.at(x, y);
    cell = std::max(cell, value);
}

}  // namespace

float smoothstep(float edge0, float edge1, float x)
{
    // With edge0 above edge1 both differences change sign, so the step falls: edges 1 and 0 with x
    // = 0.25 give t = 0.75. Equal edges would divide by zero.
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

void paintDisc(CField &field, Point centre, float radius, float value, float softness)
{
    const float reach = radius + softness;
    const int x0 = static_cast<int>(std::floor(centre.x - reach)), x1 = static_cast<int>(std::ceil(centre.x + reach));
    const int y0 = static_cast<int>(std::floor(centre.y - reach)), y1 = static_cast<int>(std::ceil(centre.y + reach));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = x + 0.5f - centre.x, dy = y + 0.5f - centre.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The rim is centred on the radius: radius 3 and softness 1 give 1 up to 2.5, 0.5 at 3
            // and 0 from 3.5. Softness must be above 0.
            const float coverage = std::clamp((radius + softness * 0.5f - d) / softness, 0.0f, 1.0f);
            if (coverage > 0.0f)
                raise(field, x, y, value * coverage);
        }
}

void paintRoundedFrame(CField &field, Point topLeft, Point bottomRight, float radius, float width, float value)
{
    constexpr int kArcSteps = 12;  // points per quarter circle
    constexpr float kQuarter = 1.5707963f;
    // Clockwise on screen from the top right, matching the angles below, as y grows downwards.
    const Point centres[] = {{bottomRight.x - radius, topLeft.y + radius},
                             {bottomRight.x - radius, bottomRight.y - radius},
                             {topLeft.x + radius, bottomRight.y - radius},
                             {topLeft.x + radius, topLeft.y + radius}};
    std::vector<Point> outline;
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= kArcSteps; ++i) {
            const float angle = (corner - 1 + static_cast<float>(i) / kArcSteps) * kQuarter;
            outline.push_back({centres[corner].x + radius * std::cos(angle), centres[corner].y + radius * std::sin(angle)});
        }
    // Closes the outline with the top side.
    outline.push_back(outline.front());
    paintStroke(field, outline, width, value);
}

void paintStroke(CField &field, const std::vector<Point> &points, float width, float value)
{
    const float half = width * 0.5f;
    // Fewer than two points paint nothing.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Point a = points[i], b = points[i + 1];
        const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - half - 1));
        const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + half + 1));
        const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - half - 1));
        const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + half + 1));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float d = distanceToSegment({x + 0.5f, y + 0.5f}, a, b);
                // Strokes thinner than a pixel are drawn one pixel wide and fainter, keeping their weight.
                const float coverage = std::clamp(std::max(half, 0.5f) + 0.5f - d, 0.0f, 1.0f) * std::min(1.0f, width);
                if (coverage > 0.0f)
                    raise(field, x, y, value * coverage);
            }
    }
}
