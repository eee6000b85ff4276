#include "engine/passes/CFrameCopy.h"

#include "engine/CRenderArea.h"
#include "engine/CGLFeatures.h"
#include "engine/TextureSampling.h"

namespace {

// Defines the bound texture as a BGRA image of width x height (unsized RGBA given as BGRA bytes keeps the
// texels in that order, the one llvmpipe's fast quad path reads and writes).
void defineBgra(int width, int height)
{
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
}

}  // namespace

bool CFrameCopy::prepare()
{
    if (attempted)
        return ready;
    attempted = true;
    if (!CGLFeatures::has(3, 3, "GL_ARB_texture_swizzle") || !mirror.build("row mirror"))
        return false;
    GLint bound = 0, framebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGenTextures(1, &scratch);
    glBindTexture(GL_TEXTURE_2D, scratch);
    TextureSampling::setBound(GL_NEAREST, GL_CLAMP_TO_EDGE);
    scratchWidth = area.getWidth();
    scratchHeight = area.getHeight();
    defineBgra(scratchWidth, scratchHeight);
    glGenFramebuffers(1, &scratchFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, scratchFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scratch, 0);
    glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
    ready = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return ready;
}

void CFrameCopy::resize()
{
    if (!ready)
        return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, scratch);
    scratchWidth = area.getWidth();
    scratchHeight = area.getHeight();
    defineBgra(scratchWidth, scratchHeight);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

GLuint CFrameCopy::framebufferFor(GLuint texture)
{
    for (int i = 0; i < kTargets; ++i)
        if (textures[i] == texture)
            return framebuffers[i];
    const int slot = next;
    next = (next + 1) % kTargets;
    if (framebuffers[slot] == 0)
        glGenFramebuffers(1, &framebuffers[slot]);
    textures[slot] = texture;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[slot]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return framebuffers[slot];
}

void CFrameCopy::copyRenderArea(GLuint texture, Alpha alpha)
{
    copy(texture, 0, area.offsetY(), area.getWidth(), area.getHeight(), alpha);
}

void CFrameCopy::copy(GLuint texture, int x, int y, int width, int height, Alpha alpha)
{
    GLint read = 0, bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    const GLuint show = CFrameTarget::showFramebuffer();
    const bool turn = show != 0 && static_cast<GLuint>(read) == show && CFrameTarget::showRowsTopFirst() &&
                      prepare() && width <= scratchWidth && height <= scratchHeight;
    glBindTexture(GL_TEXTURE_2D, texture);
    if (!turn) {
        // The driver's own copy: into an RGB texture (alpha 1), or into the texture as it is defined.
        if (alpha == Alpha::Opaque)
            glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, x, y, width, height, 0);
        else
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        return;
    }
    GLint definedWidth = 0, definedHeight = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &definedWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &definedHeight);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    if (definedWidth != width || definedHeight != height || format != GL_RGBA)
        defineBgra(width, height);
    // An RGB copy's alpha is 1 wherever it is read; the texels keep the frame's, which nobody sees then.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, alpha == Alpha::Opaque ? GL_ONE : GL_ALPHA);

    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    // Rows as the frame keeps them: both frame buffers store top first, so nothing is turned. The
    // rectangle's rows land in the scratch texture's last height stored rows, its bottom row last.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffer);
    glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    // Drawn upright: the target's bottom row reads the last stored row, its top row the first of them.
    glBindFramebuffer(GL_FRAMEBUFFER, framebufferFor(texture));
    const float right = static_cast<float>(width) / scratchWidth;
    const float top = 1.0f - static_cast<float>(height) / scratchHeight;
    mirror.draw(scratch, 0, 0, width, height, 0.0f, 1.0f, right, top);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}
