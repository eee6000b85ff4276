#pragma once

#include <algorithm>
#include <vector>

#include "CField.h"

struct Point
{
    float x;  // px
    float y;  // px
};

// Centre of pixel index i of a picture painted at scale px per classic px, in classic px.
inline float pixelCentre(int i, int scale)
{
    return (i + 0.5f) / scale;
}

// Coverage 0..1 of a band halfPx wide on each side of its centre line at distancePx from it (both in classic px),
// its edge anti-aliased over one pixel of a picture painted at scale px per classic px.
inline float bandCoverage(float halfPx, float distancePx, int scale)
{
    return std::clamp((halfPx + 0.5f / scale - distancePx) * scale, 0.0f, 1.0f);
}

// Hermite step from 0 at edge0 to 1 at edge1 (either order).
float smoothstep(float edge0, float edge1, float x);

// Raises field to value inside a disc, with an anti-aliased rim softness px wide.
void paintDisc(CField &field, Point centre, float radius, float value, float softness = 1.0f);
// Raises field to value along the outline of a rectangle with round corners of radius px.
void paintRoundedFrame(CField &field, Point topLeft, Point bottomRight, float radius, float width, float value);
// Raises field to value along a polyline of the given width in px, anti-aliased; ends are round.
void paintStroke(CField &field, const std::vector<Point> &points, float width, float value);
