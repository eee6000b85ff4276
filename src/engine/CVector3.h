#pragma once

// Three single-precision components; a plain value type copied by value.
struct CVector3
{
    float x, y, z;

    // Components left unset, as for any plain float triple.
    CVector3() {}
    CVector3(float x, float y, float z) : x(x), y(y), z(z) {}

    CVector3 operator+(const CVector3 &o) const { return CVector3(x + o.x, y + o.y, z + o.z); }
    CVector3 operator-(const CVector3 &o) const { return CVector3(x - o.x, y - o.y, z - o.z); }
    CVector3 operator*(float s) const { return CVector3(x * s, y * s, z * s); }
};
