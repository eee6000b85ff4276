#pragma once

#include "engine/CFrameTarget.h"

// A conservative screen rectangle, in normalised device coordinates, of points given in clip space.
// Culling and reach hints use it to tell whether two drawings can share a pixel.
class CClipBox
{
public:
    // Bit per plane of the view volume the point lies beyond (x > w, x < -w, y, z likewise), with a
    // margin for rounding: a shape whose corners share a bit lies wholly outside the view.
    static int outcode(const float clip[4]);
    // Column-major product a x b of two 4x4 matrices, as GL composes them.
    static void multiply(const float a[16], const float b[16], float out[16]);
    // The current projection x modelview: object space to clip space.
    static void currentTransform(float out[16]);
    // Clip coordinates of the point (x, y, z) under the column-major transform m.
    static void transform(const float m[16], float x, float y, float z, float clip[4]);
    // True when the object-space box lower..upper lies wholly beyond one plane of m's view volume.
    static bool outside(const float m[16], const float lower[3], const float upper[3]);

    // Grows the box to hold the point; a point on or behind the eye plane (w not above a small
    // positive bound) makes the box cover everything.
    void add(const float clip[4]);
    // Grows the box to hold the eight corners of the object-space box lower..upper under the clip-space
    // transform m (column-major); a box wholly outside the view volume adds nothing.
    void addBox(const float m[16], const float lower[3], const float upper[3]);
    // Widens the box by dx and dy (normalised device units) on each side.
    void widen(float dx, float dy);
    // False only when the two boxes cannot share a point; an empty box meets nothing.
    bool mayMeet(const CClipBox &other) const;
    bool coversEverything() const { return whole; }
    bool isEmpty() const { return empty && !whole; }
    // The pixels of a width x height viewport that hold the box, widened by marginPx on each side and
    // clamped to the viewport: all of it for a box that covers everything, none (0 x 0) for an empty one.
    ScreenRect pixels(int width, int height, int marginPx) const;

private:
    bool empty = true;
    bool whole = false;
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
};
