#include "scenes/CameraSprite.h"

#include <GL/gl.h>

void drawCameraSprite(const CVector3 &position, float halfSize)
{
    GLfloat m[16];  // column-major: rows 0 and 1 are the eye's right and up axes in object space
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const CVector3 right(m[0], m[4], m[8]);
    const CVector3 up(m[1], m[5], m[9]);
    const CVector3 c0 = position - (right + up) * halfSize;
    const CVector3 c1 = position + (right - up) * halfSize;
    const CVector3 c2 = position + (right + up) * halfSize;
    const CVector3 c3 = position + (up - right) * halfSize;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex3f(c0.x, c0.y, c0.z);
    glTexCoord2f(1, 0); glVertex3f(c1.x, c1.y, c1.z);
    glTexCoord2f(1, 1); glVertex3f(c2.x, c2.y, c2.z);
    glTexCoord2f(0, 1); glVertex3f(c3.x, c3.y, c3.z);
    glEnd();
}
