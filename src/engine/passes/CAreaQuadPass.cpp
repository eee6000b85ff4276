/*
 * Lays one texture over the render area, either as the plain filtered quad or as a cheaper draw of
 * the same pixels. The fast way skips a layer that adds nothing, trims the quad to the lit
 * rectangle and samples nearest, but falls back to the reference when the texture's size differs
 * from the render area's. litArea measures such a rectangle by reading the texture back, so a
 * caller can do it once and pass the result in the hint.
 */
#include "engine/passes/CAreaQuadPass.h"

#include <algorithm>
#include <vector>

#include "engine/CRenderArea.h"
#include "engine/passes/CNearestRead.h"
#include "engine/passes/CPassState.h"

void CAreaQuadPass::reference(GLuint texture)
{
    // The size is in overlay units, not texels, so a texture of any size covers the same area.
    area.drawTexturedRect(0, 0, kOverlayWidth, kOverlayHeight, texture);
}

void CAreaQuadPass::fast(GLuint texture, const LayerHint &hint)
{
    // Nearest sampling reads the linear filter's texels only where they lie 1:1 on the render area's pixels.
    if (!hint.addsNothing && !texelForPixel(texture)) {
        reference(texture);
        return;
    }
    const ScreenRect whole{0, 0, area.getWidth(), area.getHeight()};
    const ScreenRect rect = hint.lit ? *hint.lit : whole;
    // An empty rectangle, as litArea returns for a black texture, draws nothing but still reaches
    // the state set-up below.
    if (!hint.addsNothing && rect.width > 0 && rect.height > 0) {
        const CNearestRead nearest(GL_TEXTURE0, texture);
        // As drawTexturedRect, over the rectangle's texels only, in render px (overlay y runs down).
        const float width = static_cast<float>(area.getWidth()), height = static_cast<float>(area.getHeight());
        // Right and top are exclusive edges. In a 1024x512 area, x 256 with width 512 gives s from
        // 0.25 to 0.75, and bottom 128 gives t 0.25 at overlay y 384, so texels stay on their own
        // pixels.
        const int left = rect.x, right = rect.x + rect.width, bottom = rect.y, top = rect.y + rect.height;
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glEnable(GL_BLEND);
        // Opened at the render size, so the vertices below are whole render pixels.
        area.beginOverlay(area.getWidth(), area.getHeight());
        glBegin(GL_QUADS);
        glTexCoord2f(left / width, bottom / height); glVertex2i(left, area.getHeight() - bottom);
        glTexCoord2f(right / width, bottom / height); glVertex2i(right, area.getHeight() - bottom);
        glTexCoord2f(right / width, top / height); glVertex2i(right, area.getHeight() - top);
        glTexCoord2f(left / width, top / height); glVertex2i(left, area.getHeight() - top);
        glEnd();
        area.endOverlay();
    }
    // Runs whether or not a quad was drawn, so the caller finds the same state after a skipped
    // layer.
    CPassState::leave(CPassState::texturedQuad(texture));
}

// Sizes can only be queried on the bound texture, so the caller's binding is swapped out and put
// back.
bool CAreaQuadPass::texelForPixel(GLuint texture) const
{
    GLint bound = 0, width = 0, height = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return texture != 0 && width == area.getWidth() && height == area.getHeight();
}

ScreenRect CAreaQuadPass::litArea(GLuint texture)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (texture == 0 || width <= 0 || height <= 0) {
        glBindTexture(GL_TEXTURE_2D, bound);
        return ScreenRect{0, 0, 0, 0};
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // rgb has no padding between rows. At alignment 4 a 5 texel row of 15 bytes would be written
    // as 16 and run past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, bound);
    // The bounds start inside out, so the first lit texel sets all four, and right stays -1 if
    // there is none.
    int left = width, right = -1, bottom = height, top = -1;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned char *texel = &rgb[(static_cast<size_t>(row) * width + column) * 3];
            // One non-zero channel is enough; alpha is not read.
            if (texel[0] | texel[1] | texel[2]) {
                left = std::min(left, column);
                right = std::max(right, column);
                bottom = std::min(bottom, row);
                top = std::max(top, row);
            }
        }
    if (right < 0)
        return ScreenRect{0, 0, 0, 0};
    // Both bounds are inclusive, hence the + 1: columns 3 to 7 give width 5.
    return ScreenRect{left, bottom, right - left + 1, top - bottom + 1};
}
