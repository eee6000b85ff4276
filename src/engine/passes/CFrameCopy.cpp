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
    ready = CGLFeatures::has(3, 3, "GL_ARB_texture_swizzle") && mirror.build("row mirror");
    return ready;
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
    const GLuint frame = CFrameTarget::showColourTexture();
    CRenderArea shown;  // the show's frame, which may be another size than this copy's own area
    shown.setSize(CFrameTarget::showRenderSize().width, CFrameTarget::showRenderSize().height);
    const int frameWidth = shown.frameWidth();    // px
    const int frameHeight = shown.frameHeight();  // px
    const bool turn = frame != 0 && static_cast<GLuint>(read) == show && CFrameTarget::showRowsTopFirst() &&
                      x >= 0 && y >= 0 && x + width <= frameWidth && y + height <= frameHeight && prepare();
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
    // The frame's own texture drawn texel for texel into the target, mirrored: the rows come upright and
    // nothing is copied first. Its stored rows run top first: window row y is stored row height - 1 - y.
    glBindFramebuffer(GL_FRAMEBUFFER, framebufferFor(texture));
    const float left = static_cast<float>(x) / frameWidth;
    const float right = static_cast<float>(x + width) / frameWidth;
    const float bottom = 1.0f - static_cast<float>(y) / frameHeight;
    const float top = 1.0f - static_cast<float>(y + height) / frameHeight;
    // The quad reads by the texture's own filter, linear for the picture's scaling: nearest here.
    GLint minFilter = 0, magFilter = 0;
    glBindTexture(GL_TEXTURE_2D, frame);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    mirror.draw(frame, 0, 0, width, height, left, bottom, right, top);
    glBindTexture(GL_TEXTURE_2D, frame);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}
