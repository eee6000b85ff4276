#include "engine/CFrameTarget.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/CGLFeatures.h"
#include "engine/CRenderArea.h"
#include "engine/TextureSampling.h"

namespace {

constexpr const char *kTargetVariable = "ZORV_FRAME_TARGET";  // "window" skips the off-screen frame buffer
constexpr int kWindowDepthBits = 16;                          // SDL's own choice for a window that is drawn in

// Global: the process has one show target, and the passes' frame copies and every window's rebind find it here
// without an owner to ask (the engine and its passes are built after the window and know nothing of it).
GLuint showTarget = 0;       // the frame buffer the show draws into; 0 is the window
bool showTopFirst = false;   // that frame buffer stores its rows top first
RenderSize showSize = kClassicRenderSize;  // the render size of the frame the show draws into
GLuint showColour = 0;       // its colour texture, the frame's size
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
    return CGLFeatures::frameBuffers();
}

void CFrameTarget::bindShowTarget()
{
    if (supported())
        glBindFramebuffer(GL_FRAMEBUFFER, showTarget);
}

GLuint CFrameTarget::showFramebuffer()
{
    return showTarget;
}

RenderSize CFrameTarget::showRenderSize()
{
    return showSize;
}

bool CFrameTarget::showRowsTopFirst()
{
    return showTarget != 0 && showTopFirst;
}

GLuint CFrameTarget::showColourTexture()
{
    return showTarget != 0 ? showColour : 0;
}

bool CFrameTarget::offscreenWanted()
{
    const char *asked = std::getenv(kTargetVariable);
    return !(asked && std::strcmp(asked, "window") == 0);
}

void CFrameTarget::askWindowBuffers(bool depth)
{
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth ? kWindowDepthBits : 0);
}

bool CFrameTarget::restartVideoForDepth(const char *program)
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return true;
    std::fprintf(stderr, "%s: cannot restart SDL video: %s\n", program, SDL_GetError());
    return false;
}

bool CFrameTarget::create(const RenderSize &renderSize)
{
    size = renderSize;
    if (!offscreenWanted()) {
        why = "ZORV_FRAME_TARGET=window";
        return false;
    }
    if (!supported()) {
        why = "the OpenGL context has no frame buffer objects";
        return false;
    }
    glGenTextures(1, &colour);
    glGenRenderbuffers(1, &depth);
    glGenFramebuffers(1, &framebuffer);
    if (!defineBuffers()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &colour);
        glDeleteRenderbuffers(1, &depth);
        framebuffer = colour = depth = 0;
        std::snprintf(refusal, sizeof refusal, "the driver refuses a %dx%d off-screen frame buffer", frameWidth(),
                      frameHeight());
        why = refusal;
        return false;
    }
    picture.build("picture");
    showTarget = framebuffer;
    showTopFirst = flipped;
    showSize = size;
    showColour = colour;
    why = "";
    return true;
}

bool CFrameTarget::resize(const RenderSize &renderSize)
{
    if (!framebuffer || renderSize == size)
        return framebuffer != 0 && renderSize == size;
    const RenderSize was = size;
    size = renderSize;
    if (defineBuffers()) {
        showSize = size;
        return true;
    }
    size = was;
    defineBuffers();
    return false;
}

bool CFrameTarget::defineBuffers()
{
    GLint unit = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, colour);
    TextureSampling::setBound(GL_LINEAR, GL_CLAMP_TO_EDGE);
    // Unsized RGBA given as BGRA bytes: the driver keeps the texels in BGRA order.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frameWidth(), frameHeight(), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glActiveTexture(static_cast<GLenum>(unit));
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, frameWidth(), frameHeight());
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    // Mesa rasterises into windows top row first; the same order here keeps every pixel as in the window.
    flipped = CGLFeatures::framebufferFlipY();
    if (flipped)
        glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return false;
    // Starts black, as a new window does.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    return true;
}

void CFrameTarget::clearBars(const ScreenRect &to, int windowWidth, int windowHeight)
{
    // Bars above and below, or left and right: what the picture leaves of the window.
    const ScreenRect bars[4] = {{0, 0, windowWidth, to.y},
                                {0, to.y + to.height, windowWidth, windowHeight - to.y - to.height},
                                {0, to.y, to.x, to.height},
                                {to.x + to.width, to.y, windowWidth - to.x - to.width, to.height}};
    GLfloat clearColour[4];
    GLint box[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    for (const ScreenRect &bar : bars)
        if (bar.width > 0 && bar.height > 0) {
            glScissor(bar.x, bar.y, bar.width, bar.height);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glScissor(box[0], box[1], box[2], box[3]);
}

bool CFrameTarget::drawPicture(const ScreenRect &to) const
{
    if (!picture.valid())
        return false;
    // The render area's rows in the texture: upright, or top first where the target stores them so.
    const float height = static_cast<float>(frameHeight());
    const int offsetY = size.height / 4;
    float bottom = offsetY / height, top = (offsetY + size.height) / height;
    if (flipped) {
        bottom = 1.0f - bottom;
        top = 1.0f - top;
    }
    picture.draw(colour, to.x, to.y, to.width, to.height, 0.0f, bottom, 1.0f, top);
    return true;
}

void CFrameTarget::drawToWindow(int windowWidth, int windowHeight) const
{
    if (!framebuffer)
        return;
    const ScreenRect to = fit(size.width, size.height, windowWidth, windowHeight);
    GLboolean colourMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    clearBars(to, windowWidth, windowHeight);
    if (!drawPicture(to)) {
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        const int offsetY = size.height / 4;
        glBlitFramebuffer(0, offsetY, size.width, offsetY + size.height, to.x, to.y,
                          to.x + to.width, to.y + to.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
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
