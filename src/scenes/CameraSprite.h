#pragma once

#include "engine/CVector3.h"

// One textured quad of side 2 * halfSize centred on position, facing the camera of the current
// modelview matrix (its right and up axes read back from GL); texture corners (0,0) to (1,1).
void drawCameraSprite(const CVector3 &position, float halfSize);
