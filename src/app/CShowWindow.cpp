/*
 * Opens the show's window and keeps three sizes in step: the window's, the video mode's and the
 * render target's. Every mode change goes through setMode, which reads fullscreen and direct and
 * records the size SDL granted. Resizing and switching then let a native render size follow, and
 * finally bind the show's target again. A changed render size is only flagged here; the frame loop
 * collects it through takeRenderSizeChange before drawing its next frame.
 */
#include "app/CShowWindow.h"

#include <cstdio>

#include "app/RenderSizeChoice.h"
#include "engine/CEngine.h"
#include "engine/CGLFeatures.h"

namespace {

constexpr Uint32 kModeFlags = SDL_HWSURFACE | SDL_OPENGL | SDL_ASYNCBLIT;

}  // namespace

CShowWindow::CShowWindow(bool fullscreen, int windowWidth, int windowHeight, bool vsync, const std::string &renderSize)
    : fullscreen(fullscreen), direct(false), vsync(vsync), desktopWidth(kWindowWidth), desktopHeight(kWindowHeight),
      windowWidth(windowWidth), windowHeight(windowHeight), width(0), height(0), renderSizeAsked(renderSize)
{
    // Before the first mode is set SDL reports the desktop's own mode; fullscreen keeps it, so no switch.
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    // SDL reports -1 when it does not know the size; the desktop size then stays at kWindowWidth x
    // kWindowHeight.
    if (info && info->current_w > 0 && info->current_h > 0) {
        desktopWidth = info->current_w;
        desktopHeight = info->current_h;
    }
}

bool CShowWindow::open(const char *program)
{
    // Decided before the window opens, because setMode takes the size, the flags and the buffers
    // to ask for from it.
    direct = !CFrameTarget::offscreenWanted();
    if (!openMode(program))
        return false;
    RenderSize size = kClassicRenderSize;
    std::string line;
    // The window must be open by now: width and height are the size SDL granted, not the one asked
    // for.
    if (!RenderSizeChoice::choose({renderSizeAsked, width, height, false, 1}, &size, &line)) {
        std::fprintf(stderr, "%s: %s\n", program, line.c_str());
        return false;
    }
    std::printf("%s: %s\n", program, line.c_str());
    const RenderSize classic = kClassicRenderSize;
    // A size the viewer named stays fixed. Only "native", or a default that came out other than
    // the classic size, follows the window.
    native = renderSizeAsked == "native" || (renderSizeAsked.empty() && size != classic);
    if (target.create(size))
        return true;
    std::fprintf(stderr, "%s: drawing straight into a %dx%d window: %s\n", program, kWindowWidth, kWindowHeight,
                 target.reason());
    // The first window got its buffers with direct as it was then. If that was false, video is
    // restarted before the mode is set again for direct drawing.
    const bool hasDepth = direct;
    direct = true;
    if (!hasDepth && !CFrameTarget::restartVideoForDepth(program))
        return false;
    return openMode(program);
}

bool CShowWindow::openMode(const char *program)
{
    if (!setMode()) {
        std::fprintf(stderr, "%s: cannot open a %dx%d OpenGL window: %s\n", program,
                     direct ? kWindowWidth : (fullscreen ? desktopWidth : windowWidth),
                     direct ? kWindowHeight : (fullscreen ? desktopHeight : windowHeight), SDL_GetError());
        return false;
    }
    SDL_WM_SetCaption(program, program);
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void CShowWindow::present()
{
    target.present(width, height);
}

void CShowWindow::present(const std::function<void(int, int)> &drawOver)
{
    target.present(width, height, drawOver);
}

void CShowWindow::resize(int newWidth, int newHeight)
{
    // In fullscreen windowWidth and windowHeight must stay untouched, since they are the size to
    // return to. A direct window keeps its fixed size.
    if (fullscreen || direct || newWidth <= 0 || newHeight <= 0)
        return;
    windowWidth = newWidth;
    windowHeight = newHeight;
    setMode();
    followNativeSize();
    // Comes last, after the mode is set and the target possibly remade at a new size.
    CFrameTarget::bindShowTarget();
}

void CShowWindow::toggleFullscreen()
{
    fullscreen = !fullscreen;
    // setMode reads fullscreen, so the flag is flipped before the call and flipped back when SDL
    // refuses.
    if (!setMode()) {  // keep the mode that worked
        fullscreen = !fullscreen;
        setMode();
    }
    followNativeSize();
    CFrameTarget::bindShowTarget();
}

void CShowWindow::followNativeSize()
{
    if (!native || !target.isOffscreen())
        return;
    const RenderSize size = CRenderArea::fitting(width, height, CGLFeatures::maxFrameSide());
    // An unchanged size leaves the target alone, and the flag is raised only when the resize
    // succeeded.
    if (size != target.renderSize() && target.resize(size)) {
        sizeChanged = true;
        std::printf("zorv: render size %dx%d: native, the 2:1 band of the %dx%d window\n", size.width, size.height,
                    width, height);
    }
}

bool CShowWindow::takeRenderSizeChange(RenderSize *size)
{
    if (!sizeChanged)
        return false;
    // Several resizes between two calls count as one change: the size is read from the target now,
    // so the caller gets the latest.
    sizeChanged = false;
    *size = target.renderSize();
    return true;
}

bool CShowWindow::setMode()
{
    const bool scaled = !direct;
    // These stay in force when drawing direct, even in fullscreen. On a 1920x1080 desktop,
    // fullscreen asks for 1920x1080 when scaled but for the picture's own size when direct.
    int w = kWindowWidth, h = kWindowHeight;
    Uint32 flags = kModeFlags;
    if (fullscreen) {
        flags |= SDL_FULLSCREEN;
        if (scaled) {
            w = desktopWidth;
            h = desktopHeight;
        }
    } else if (scaled) {
        flags |= SDL_RESIZABLE;
        w = windowWidth;
        h = windowHeight;
    }
    // GL attributes take effect when the mode is set, so they must precede SDL_SetVideoMode.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, vsync ? 1 : 0);
    CFrameTarget::askWindowBuffers(direct);
    SDL_Surface *surface = SDL_SetVideoMode(w, h, 0, flags);
    // width and height keep their previous values on refusal.
    if (!surface)
        return false;
    width = surface->w;
    height = surface->h;
    return true;
}
