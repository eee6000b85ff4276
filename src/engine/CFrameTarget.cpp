#include "engine/CFrameTarget.h"

#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/CEngine.h"

namespace {

constexpr const char *kTargetVariable = "ZORV_FRAME_TARGET";  // "window" skips the off-screen frame buffer
constexpr int kFirstVersionWithFramebuffers = 3;              // OpenGL major version

GLuint showFramebuffer = 0;  // the frame buffer the show draws into; 0 is the window
int framebuffersKnown = -1;  // -1 not yet asked, else whether the context has frame buffer objects

// True when the current context lists the extension by its whole name.
bool hasExtension(const char *name)
{
    const char *list = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    const size_t length = std::strlen(name);
    for (const char *at = list; at && (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

bool framebuffersAvailable()
{
    if (framebuffersKnown < 0)
        framebuffersKnown = CFrameTarget::supported() ? 1 : 0;
    return framebuffersKnown == 1;
}

}  // namespace

ScreenRect CFrameTarget::fit(int areaWidth, int areaHeight, int outerWidth, int outerHeight)
{
    ScreenRect rect{0, 0, outerWidth, outerHeight};
    if (areaWidth <= 0 || areaHeight <= 0 || outerWidth <= 0 || outerHeight <= 0)
        return ScreenRect{0, 0, 0, 0};
    const long long wide = static_cast<long long>(outerWidth) * areaHeight;
    const long long tall = static_cast<long long>(outerHeight) * areaWidth;
    if (wide > tall)  // the outer box is wider than the area: full height, bars left and right
        rect.width = static_cast<int>((static_cast<long long>(outerHeight) * 2 * areaWidth + areaHeight) /
                                      (2 * areaHeight));
    else              // full width, bars above and below
        rect.height = static_cast<int>((static_cast<long long>(outerWidth) * 2 * areaHeight + areaWidth) /
                                       (2 * areaWidth));
    rect.x = (outerWidth - rect.width) / 2;
    rect.y = (outerHeight - rect.height) / 2;
    return rect;
}

bool CFrameTarget::supported()
{
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    if (!version)
        return false;
    if (std::atoi(version) >= kFirstVersionWithFramebuffers)
        return true;
    return hasExtension("GL_ARB_framebuffer_object");
}

void CFrameTarget::bindShowTarget()
{
    if (framebuffersAvailable())
        glBindFramebuffer(GL_FRAMEBUFFER, showFramebuffer);
}

bool CFrameTarget::create()
{
    const char *asked = std::getenv(kTargetVariable);
    if (asked && std::strcmp(asked, "window") == 0) {
        why = "ZORV_FRAME_TARGET=window";
        return false;
    }
    if (!framebuffersAvailable()) {
        why = "the OpenGL context has no frame buffer objects";
        return false;
    }
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWindowWidth, kWindowHeight);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWindowWidth, kWindowHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    // Mesa rasterises into windows top row first; the same order here keeps every pixel as in the window.
    if (hasExtension("GL_MESA_framebuffer_flip_y"))
        glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colour);
        glDeleteRenderbuffers(1, &depth);
        framebuffer = colour = depth = 0;
        why = "the driver refuses a 1024x768 off-screen frame buffer";
        return false;
    }
    // Starts black, as a new window does.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    showFramebuffer = framebuffer;
    why = "";
    return true;
}

void CFrameTarget::drawToWindow(int windowWidth, int windowHeight) const
{
    if (!framebuffer)
        return;
    const ScreenRect to = fit(kRenderWidth, kRenderHeight, windowWidth, windowHeight);
    GLfloat clearColour[4];
    GLboolean colourMask[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, kRenderOffsetY, kRenderWidth, kRenderOffsetY + kRenderHeight, to.x, to.y, to.x + to.width,
                      to.y + to.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

void CFrameTarget::present(int windowWidth, int windowHeight) const
{
    drawToWindow(windowWidth, windowHeight);
    SDL_GL_SwapBuffers();
    bindShowTarget();
}

void CFrameTarget::present(int windowWidth, int windowHeight, const std::function<void(int, int)> &drawOver) const
{
    drawToWindow(windowWidth, windowHeight);
    drawOver(windowWidth, windowHeight);
    SDL_GL_SwapBuffers();
    bindShowTarget();
}
