/*
 * Sets up a 2D space over the render area, draws quads in it, copies the area into a texture and
 * works out render sizes. beginOverlay pushes the projection that endOverlay pops, so the two
 * calls must pair; drawTexturedRect makes both itself, while drawScreenQuad relies on its caller's
 * space.
 */
#include "engine/CRenderArea.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void CRenderArea::setSize(int w, int h)
{
    width = w;
    height = h;
}

void CRenderArea::beginOverlay(int w, int h) const
{
    if (w == 0) {
        w = kOverlayWidth;
        h = kOverlayHeight;
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // Only the projection is saved; the modelview becomes the identity and stays so after
    // endOverlay.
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
    // Generated coordinates would replace the glTexCoord values below.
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

void CRenderArea::copyRenderArea() const
{
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, offsetY(), width, height, 0);
}

bool CRenderArea::valid(const RenderSize &size)
{
    return size.height >= kMinRenderHeight && size.height % 2 == 0 && size.width == 2 * size.height;
}

RenderSize CRenderArea::fitting(int outerWidth, int outerHeight, int maxWidth)
{
    // For a 1366x768 box and a larger maxWidth this is min(768, 683) = 683, then 682 once even,
    // giving 1364x682. The minimum height is applied last, so it also wins over maxWidth.
    int h = std::min({outerHeight, outerWidth / 2, maxWidth / 2});
    h -= h % 2;
    h = std::max(h, kMinRenderHeight);
    return RenderSize{2 * h, h};
}

bool CRenderArea::parse(const char *text, RenderSize *size)
{
    int w = 0, h = 0, used = 0;
    // %n is stored only after both numbers, 8 for "1024x512", so text[used] shows whether anything
    // trails. Nine digits at most keep the values within a 32-bit int, and strspn refuses the
    // signs and spaces %d would accept.
    if (std::sscanf(text, "%9d%*1[x]%9d%n", &w, &h, &used) != 2 || text[used] != '\0' ||
        std::strspn(text, "0123456789x") != std::strlen(text))
        return false;
    const RenderSize parsed{w, h};
    if (!valid(parsed))
        return false;
    *size = parsed;
    return true;
}
