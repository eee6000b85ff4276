/*
 * Holds a look-at viewpoint, at first in the origin facing +y and somewhat upward with z as the up
 * axis, and multiplies it into GL's current matrix.
 */
#include "engine/CCamera.h"

#include <GL/glu.h>

CCamera::CCamera() : eye(0, 0, 0), centre(0, 1, 0.5f), up(0, 0, 1) {}

void CCamera::set(float eyeX, float eyeY, float eyeZ,
                  float centreX, float centreY, float centreZ,
                  float upX, float upY, float upZ)
{
    eye = CVector3(eyeX, eyeY, eyeZ);
    centre = CVector3(centreX, centreY, centreZ);
    up = CVector3(upX, upY, upZ);
}

void CCamera::apply() const
{
    gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, up.x, up.y, up.z);
}
