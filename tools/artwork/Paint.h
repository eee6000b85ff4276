#pragma once

#include <vector>

#include "CField.h"

struct Point
{
    float x;  // px
    float y;  // px
};

// Hermite step from 0 at edge0 to 1 at edge1 (either order).
float smoothstep(float edge0, float edge1, float x);

// Raises field to value inside a disc, with an anti-aliased rim softness px wide.
void paintDisc(CField &field, Point centre, float radius, float value, float softness = 1.0f);
// Raises field to value along the outline of a rectangle with round corners of radius px.
void paintRoundedFrame(CField &field, Point topLeft, Point bottomRight, float radius, float width, float value);
// Raises field to value along a polyline of the given width in px, anti-aliased; ends are round.
void paintStroke(CField &field, const std::vector<Point> &points, float width, float value);
