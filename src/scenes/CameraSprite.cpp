/*
 * Builds square sprites that face the viewer, spanning each quad along the eye's right and up axes
 * and sending it to GL as immediate-mode vertices.
 */
#include "scenes/CameraSprite.h"

#include <GL/gl.h>

void cameraSpriteCorners(const CVector3 &position, const CVector3 &right, const CVector3 &up, float halfSize,
                         CVector3 corners[4])
{
    // With right (1,0,0), up (0,1,0), halfSize 2 and position at the origin, the corners run
    // (-2,-2,0), (2,-2,0), (2,2,0), (-2,2,0).
    corners[0] = position - (right + up) * halfSize;
    corners[1] = position + (right - up) * halfSize;
    corners[2] = position + (right + up) * halfSize;
    corners[3] = position + (up - right) * halfSize;
}

void drawCameraSprite(const CVector3 &position, float halfSize)
{
    GLfloat m[16];  // column-major: rows 0 and 1 are the eye's right and up axes in object space
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    CVector3 corners[4];
    // The rows are unit axes only while the matrix just rotates and translates; a uniform scale
    // would count twice, here and when GL transforms the corners.
    cameraSpriteCorners(position, CVector3(m[0], m[4], m[8]), CVector3(m[1], m[5], m[9]), halfSize, corners);
    drawCameraSpriteQuad(corners);
}

void drawCameraSpriteQuad(const CVector3 corners[4])
{
    const CVector3 &c0 = corners[0], &c1 = corners[1], &c2 = corners[2], &c3 = corners[3];
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex3f(c0.x, c0.y, c0.z);
    glTexCoord2f(1, 0); glVertex3f(c1.x, c1.y, c1.z);
    glTexCoord2f(1, 1); glVertex3f(c2.x, c2.y, c2.z);
    glTexCoord2f(0, 1); glVertex3f(c3.x, c3.y, c3.z);
    glEnd();
}
