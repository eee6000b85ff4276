/*
 * Bounds shapes on the screen so that callers can skip or limit drawing. Object-space points go
 * through transform into clip space, outcode tests them against the view volume, and add divides
 * by w and grows the rectangle. The box starts empty and turns whole once a point cannot be
 * projected; whole overrides both the empty flag and the edges, and no method here takes it back.
 */
#include "engine/CClipBox.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPlaneMargin = 1e-3f;  // clip-space slack, relative to w, against rounding
constexpr float kMinW = 1e-3f;         // clip w at or below which a point cannot be put on the screen

// The eight corners of the box lower..upper under m, and the planes all of them lie beyond.
int boxCorners(const float m[16], const float lower[3], const float upper[3], float clip[8][4])
{
    // Starts with all bits set and keeps those that all eight corners have. The bits of the corner
    // number pick its coordinates: corner 5 (binary 101) is upper x, lower y, upper z.
    int shared = ~0;
    for (int corner = 0; corner < 8; ++corner) {
        CClipBox::transform(m, corner & 1 ? upper[0] : lower[0], corner & 2 ? upper[1] : lower[1],
                            corner & 4 ? upper[2] : lower[2], clip[corner]);
        shared &= CClipBox::outcode(clip[corner]);
    }
    return shared;
}

}  // namespace

// Element (row, col) sits at col * 4 + row. out is written while a and b are still being read, so
// it must be a separate array.
void CClipBox::multiply(const float a[16], const float b[16], float out[16])
{
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[col * 4 + k];
            out[col * 4 + row] = sum;
        }
}

void CClipBox::currentTransform(float out[16])
{
    float modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    multiply(projection, modelview, out);
}

int CClipBox::outcode(const float clip[4])
{
    const float w = clip[3];
    // The slack grows with w: at w = 9 it is 0.01, and x must pass 9.01 to count as beyond.
    const float slack = kPlaneMargin * (std::fabs(w) + 1.0f);
    int code = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // Axis 0 uses bits 0 and 1, axis 1 bits 2 and 3, axis 2 bits 4 and 5. Behind the eye both
        // bits can be set, as for x = 0 at w = -1.
        if (clip[axis] > w + slack)
            code |= 1 << (2 * axis);
        if (clip[axis] < -w - slack)
            code |= 1 << (2 * axis + 1);
    }
    return code;
}

void CClipBox::add(const float clip[4])
{
    if (whole)
        return;
    // Dividing by a w near or below zero would give a huge or mirrored position.
    if (clip[3] <= kMinW) {
        whole = true;
        return;
    }
    const float x = clip[0] / clip[3], y = clip[1] / clip[3];
    // The first point replaces the initial zeros; min and max against them would pull the screen
    // centre into the box.
    if (empty) {
        left = right = x;
        bottom = top = y;
        empty = false;
        return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
}

void CClipBox::transform(const float m[16], float x, float y, float z, float clip[4])
{
    for (int row = 0; row < 4; ++row)
        clip[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
}

bool CClipBox::outside(const float m[16], const float lower[3], const float upper[3])
{
    float clip[8][4];
    return boxCorners(m, lower, upper, clip) != 0;
}

void CClipBox::addBox(const float m[16], const float lower[3], const float upper[3])
{
    float clip[8][4];
    if (boxCorners(m, lower, upper, clip))
        return;  // wholly beyond one plane of the view volume (the near one, say): nothing shows
    for (const float *corner : clip)
        add(corner);
}

// The empty flag stays as it is, so widening an empty box does not give it an area, and the next
// add overwrites the edges.
void CClipBox::widen(float dx, float dy)
{
    left -= dx;
    right += dx;
    bottom -= dy;
    top += dy;
}

bool CClipBox::mayMeet(const CClipBox &other) const
{
    // whole can be set while empty is still true, when the first point added lay at the eye plane,
    // hence the double test.
    if ((empty && !whole) || (other.empty && !other.whole))
        return false;
    if (whole || other.whole)
        return true;
    return left <= other.right && other.left <= right && bottom <= other.top && other.bottom <= top;
}

ScreenRect CClipBox::pixels(int width, int height, int marginPx) const
{
    if (whole)
        return {0, 0, width, height};
    if (empty)
        return {0, 0, 0, 0};
    // Normalised device coordinates -1..1 to pixels 0..size, rounded outward.
    auto low = [marginPx](float ndc, int size) {
        // With size 800 and margin 2, low maps -0.5 to 200 - 2 = 198 and high maps 0.5 to 600 + 2
        // = 602. The clamp works on floats before the cast, so a far-off edge cannot overflow int.
        const float px = std::floor((ndc + 1.0f) * 0.5f * static_cast<float>(size)) - static_cast<float>(marginPx);
        return static_cast<int>(std::clamp(px, 0.0f, static_cast<float>(size)));
    };
    auto high = [marginPx](float ndc, int size) {
        const float px = std::ceil((ndc + 1.0f) * 0.5f * static_cast<float>(size)) + static_cast<float>(marginPx);
        return static_cast<int>(std::clamp(px, 0.0f, static_cast<float>(size)));
    };
    const int x0 = low(left, width), x1 = high(right, width);
    const int y0 = low(bottom, height), y1 = high(top, height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
