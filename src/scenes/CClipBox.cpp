#include "scenes/CClipBox.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPlaneMargin = 1e-3f;  // clip-space slack, relative to w, against rounding
constexpr float kMinW = 1e-3f;         // clip w at or below which a point cannot be put on the screen

}  // namespace

int CClipBox::outcode(const float clip[4])
{
    const float w = clip[3];
    const float slack = kPlaneMargin * (std::fabs(w) + 1.0f);
    int code = 0;
    for (int axis = 0; axis < 3; ++axis) {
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
    if ((empty && !everything) || (other.empty && !other.everything))
        return false;
    if (everything || other.everything)
        return true;
    return left <= other.right && other.left <= right && bottom <= other.top && other.bottom <= top;
}
