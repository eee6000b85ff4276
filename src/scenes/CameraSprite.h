#pragma once

#include "engine/CVector3.h"

// Corners of the quad of side 2 * halfSize centred on position that faces a camera whose right and up
// axes (object space) are given; texture corners (0,0), (1,0), (1,1), (0,1) in this order.
void cameraSpriteCorners(const CVector3 &position, const CVector3 &right, const CVector3 &up, float halfSize,
                         CVector3 corners[4]);

// One textured quad of side 2 * halfSize centred on position, facing the camera of the current
// modelview matrix (its right and up axes read back from GL); texture corners (0,0) to (1,1).
void drawCameraSprite(const CVector3 &position, float halfSize);

// The same quad in its own GL_QUADS draw, its corners given.
void drawCameraSpriteQuad(const CVector3 corners[4]);
