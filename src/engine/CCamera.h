#pragma once

#include "engine/CVector3.h"

// Eye, centre and up of a look-at view.
class CCamera
{
public:
    CCamera();

    // Replaces eye, centre and up.
    void set(float eyeX, float eyeY, float eyeZ,
             float centreX, float centreY, float centreZ,
             float upX, float upY, float upZ);

    // Multiplies the current GL matrix by the look-at transform; callers load the identity first.
    void apply() const;

    CVector3 eye;
    CVector3 centre;
    CVector3 up;
};
