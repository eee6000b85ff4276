#include "engine/CRenderArea.h"

void CRenderArea::setSize(int w, int h)
{
    width = w;
    height = h;
}

void CRenderArea::beginOverlay(int w, int h) const
{
    if (w == 0) {
        w = width;
        h = height;
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, h, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CRenderArea::endOverlay() const
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

void CRenderArea::drawTexturedRect(int x, int y, int w, int h, GLuint texture) const
{
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_BLEND);
    beginOverlay(0, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2i(x, y + h);
    glTexCoord2f(1, 0); glVertex2i(x + w, y + h);
    glTexCoord2f(1, 1); glVertex2i(x + w, y);
    glTexCoord2f(0, 1); glVertex2i(x, y);
    glEnd();
    endOverlay();
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void CRenderArea::drawScreenQuad(float du, float dv, int w, int h, int x, int y) const
{
    glBegin(GL_QUADS);
    glTexCoord2f(du, 1 - dv);     glVertex2i(x, y);
    glTexCoord2f(du, dv);         glVertex2i(x, y + h);
    glTexCoord2f(1 - du, dv);     glVertex2i(x + w, y + h);
    glTexCoord2f(1 - du, 1 - dv); glVertex2i(x + w, y);
    glEnd();
}

void CRenderArea::copyRenderArea()
{
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, kRenderOffsetY, kRenderWidth, kRenderHeight, 0);
}
