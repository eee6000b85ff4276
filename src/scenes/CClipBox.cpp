/*
 * Sorts clip-space points against the view volume and gathers them into a screen rectangle that
 * can be tested for overlap with another. Doubtful cases count as visible or overlapping, so only
 * what lies clearly apart is reported so.
 */
#include "scenes/CClipBox.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPlaneMargin = 1e-3f;  // clip-space slack, relative to w, against rounding
constexpr float kMinW = 1e-3f;         // clip w at or below which a point cannot be put on the screen

}  // namespace

// Column-major: out = a x b, applying b first. out must be neither input, as entries are written
// while others are still read.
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
    // The added 1 keeps some slack near w = 0; at w = 1 the slack is 0.002.
    const float slack = kPlaneMargin * (std::fabs(w) + 1.0f);
    int code = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // Two bits per axis: a bit shared by all corners of a shape puts them all beyond the same
        // plane.
        if (clip[axis] > w + slack)
            code |= 1 << (2 * axis);
        if (clip[axis] < -w - slack)
            code |= 1 << (2 * axis + 1);
    }
    return code;
}

void CClipBox::add(const float clip[4])
{
    if (everything)
        return;
    // At or behind the eye the division misleads, so the box covers everything from here on.
    if (clip[3] <= kMinW) {
        everything = true;
        return;
    }
    const float x = clip[0] / clip[3], y = clip[1] / clip[3];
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

void CClipBox::widen(float dx, float dy)
{
    left -= dx;
    right += dx;
    bottom -= dy;
    top += dy;
}

bool CClipBox::mayMeet(const CClipBox &other) const
{
    // add() can set everything while empty is still true, so everything has to win.
    if ((empty && !everything) || (other.empty && !other.everything))
        return false;
    if (everything || other.everything)
        return true;
    return left <= other.right && other.left <= right && bottom <= other.top && other.bottom <= top;
}
