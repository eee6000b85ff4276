/*
 * Steps the show by timeline time instead of the wall clock and gets its pictures out of the GL.
 * Frames are drawn through renderAt, which does not turn the clock back; seekTimeline is the way
 * to jump. A finished frame is read at once by readRenderArea, or through a ring of read-backs
 * that startReadBack fills and takeRenderArea, handReadBack or takeReadBack empties, oldest first.
 * The constructor settles whether the ring's slots are textures, pixel buffer objects or plain
 * memory. It makes GL calls, so a window must be open before an object is built.
 */
#include "capture/COfflineShow.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "capture/BoxFilter.h"
#include "capture/CProgressBar.h"
#include "demo/CDemo.h"
#include "engine/CEngine.h"
#include "engine/CGLFeatures.h"
#include "show/CShow.h"

// Kept because the constructor may have to open the window a second time under the same name.
const char *COfflineShow::windowProgram = "zorv";

namespace {

// ms of wall time between a video capture's preview pictures: showing every frame costs a blit and a
// buffer swap per frame, about a tenth of a fast frame on a software renderer.
constexpr int kPreviewIntervalMs = 250;

}  // namespace

bool COfflineShow::openWindow(const char *program)
{
    return openWindow(program, kWindowWidth, kWindowHeight);
}

bool COfflineShow::openWindow(const char *program, int width, int height)
{
    // Depth is left out when an off-screen target is wanted; if that target then cannot be made,
    // the constructor opens the window again with depth.
    return openWindow(program, width, height, !CFrameTarget::offscreenWanted());
}

bool COfflineShow::openWindow(const char *program, int width, int height, bool depth)
{
    windowProgram = program;
    // SDL applies GL attributes when the video mode is set, so these have to come before it.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    CFrameTarget::askWindowBuffers(depth);
    if (!SDL_SetVideoMode(width, height, 0, SDL_OPENGL)) {
        std::fprintf(stderr, "%s: cannot open a %dx%d OpenGL window (%s); without a display run it under xvfb-run\n",
                     program, width, height, SDL_GetError());
        return false;
    }
    SDL_WM_SetCaption(program, program);
    return true;
}

COfflineShow::COfflineShow(int fps, const char *scriptPath, const RenderSize &size, int supersample)
    : fps(fps), previous(0), framesDrawn(0), progress(nullptr), stop(nullptr), gridFrame(0), show(nullptr),
      readBuffers{}, oldest(0), pending(0), supersample(supersample < 1 ? 1 : supersample)
{
    // The bare name supersample is the parameter, which may be below 1; the member has already
    // been raised to 1. A 640x480 size at 2 is drawn at 1280x960.
    const RenderSize drawn{size.width * this->supersample, size.height * this->supersample};
    if (!target.create(drawn)) {
        std::fprintf(stderr, "zorv: drawing straight into the %dx%d window: %s\n", kWindowWidth, kWindowHeight,
                     target.reason());
        if (CFrameTarget::offscreenWanted()) {
            // The window has no depth buffer: the same size again with one.
            const SDL_Surface *window = SDL_GetVideoSurface();
            // Copied before the restart, because a new video mode replaces the surface that window
            // points to.
            const int width = window ? window->w : kWindowWidth, height = window ? window->h : kWindowHeight;
            if (!CFrameTarget::restartVideoForDepth(windowProgram) || !openWindow(windowProgram, width, height, true))
                std::exit(1);
        }
    }
    // The window draws the classic size alone, and so does every read-back then.
    render = CFrameTarget::showRenderSize();
    // With another size drawn than the supersampled one there is nothing to average, so read-backs
    // take the unfiltered path.
    if (render != drawn)
        this->supersample = 1;
    bottomUp.resize(static_cast<size_t>(render.width) * 3 * render.height);
    if (this->supersample > 1)
        drawnRows.resize(bottomUp.size());
    const size_t readBytes = static_cast<size_t>(render.width) * 4 * render.height;
    show = new CShow(CShow::Music::FollowsTimeline, scriptPath);
    // Names of the kinds not chosen stay 0, and the read-back methods test for that to tell what a
    // slot is made of.
    if (target.isOffscreen()) {
        glGenTextures(kReadBacks, copyTextures);
        glGenFramebuffers(kReadBacks, copyFramebuffers);
        defineReadCopies();
    } else if (CGLFeatures::has(2, 1, "GL_ARB_pixel_buffer_object")) {
        glGenBuffers(kReadBacks, readBuffers);
        for (const GLuint buffer : readBuffers) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(readBytes), nullptr, GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    } else {
        for (std::vector<unsigned char> &copy : readCopies)
            copy.resize(readBytes);
    }
}

void COfflineShow::renderAt(int ms)
{
    // A time before the last frame becomes a step of 0: with previous at 500, renderAt(480) draws
    // again at 500.
    const int delta = ms > previous ? ms - previous : 0;
    previous += delta;
    show->step(previous, delta);
    if (progress)
        progress->update(++framesDrawn);
}

bool COfflineShow::renderUpTo(int ms)
{
    // At 60 fps the grid falls at 0, 16, 33, 50 ms and so on, so a first renderUpTo(40) draws 0,
    // 16 and 33 here and 40 after the loop.
    while (frameTime(gridFrame, fps) < ms) {
        if (stop && *stop)
            return false;
        const int due = frameTime(gridFrame++, fps);
        // Grid times already passed, by a jump forward for instance, are counted off without
        // drawing.
        if (due < previous)
            continue;
        renderAt(due);
        present();
    }
    // The flag may have been set during the last grid frame, or the loop may not have run at all.
    if (stop && *stop)
        return false;
    renderAt(ms);
    // When ms is itself a grid time, that grid frame is now drawn; without this step the next call
    // would draw it again.
    if (frameTime(gridFrame, fps) == ms)
        ++gridFrame;
    return true;
}

bool COfflineShow::setRenderSize(const RenderSize &size)
{
    // The target comes first, so a refusal leaves the sizes and buffers below untouched.
    if (!target.resize(size))
        return false;
    CEngine::instance()->setRenderSize(size);
    render = size;
    // Supersampling ends here: outputSize becomes the size given, and encoderRows changes to the
    // unfiltered layout.
    supersample = 1;
    bottomUp.resize(static_cast<size_t>(render.width) * 3 * render.height);
    const size_t readBytes = static_cast<size_t>(render.width) * 4 * render.height;
    // Only storage in use is made anew: a zero buffer name or an empty copy marks a slot of
    // another kind.
    for (const GLuint buffer : readBuffers)
        if (buffer) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(readBytes), nullptr, GL_STREAM_READ);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        }
    for (std::vector<unsigned char> &copy : readCopies)
        if (!copy.empty())
            copy.resize(readBytes);
    if (copyTextures[0])
        defineReadCopies();
    return true;
}

void COfflineShow::defineReadCopies()
{
    copyArea.setSize(render.width, render.height);
    // Both bindings are put back at the end, since setRenderSize can call this in mid-show and
    // later drawing would otherwise land in a copy's frame buffer.
    GLint bound = 0, framebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    for (int i = 0; i < kReadBacks; ++i) {
        readCopies[i].resize(static_cast<size_t>(render.width) * 4 * render.height);
        // BGRA bytes, as the frame's own texture keeps them, so the copy is a plain texel quad.
        glBindTexture(GL_TEXTURE_2D, copyTextures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, render.width, render.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, copyFramebuffers[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copyTextures[i], 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

RenderSize COfflineShow::outputSize() const
{
    return RenderSize{render.width / supersample, render.height / supersample};
}

void COfflineShow::readRenderArea(unsigned char *rgb)
{
    const int rowBytes = render.width * 3;
    // Rows of 3-byte pixels must be packed tightly: a 1022 px row is 3066 bytes, which the GL's
    // default alignment of 4 would pad to 3068.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(target.readBuffer());
    // The render area begins a quarter of its own height above the bottom: at 512 rows it covers
    // rows 128 to 639.
    glReadPixels(0, render.height / 4, render.width, render.height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    // Where a filter follows, the turned rows go to drawnRows at full size and only the reduced
    // picture reaches rgb.
    unsigned char *rows = supersample > 1 ? drawnRows.data() : rgb;
    for (int row = 0; row < render.height; ++row)  // GL rows run bottom-up, video and PNG rows top-down
        std::memcpy(rows + static_cast<size_t>(row) * rowBytes,
                    bottomUp.data() + static_cast<size_t>(render.height - 1 - row) * rowBytes, rowBytes);
    if (supersample > 1)
        BoxFilter::reduce(rows, render.width, render.height, supersample, rgb);
}

void COfflineShow::startReadBack()
{
    // With the ring full the call does nothing and this frame is not read, so a caller has to take
    // one first.
    if (pending >= kReadBacks)
        return;
    // The first free slot follows the pending ones and wraps: with 2 slots, oldest 1 and pending 1
    // give slot 0.
    const int slot = (oldest + pending) % kReadBacks;
    glReadBuffer(target.readBuffer());
    if (copyTextures[slot]) {
        // Drawn after the frame's last step, read once later steps have made the GL thread wait anyway.
        frameCopy.copy(copyTextures[slot], 0, render.height / 4, render.width, render.height, CFrameCopy::Alpha::Frame);
    } else if (readBuffers[slot]) {
        // While a pack buffer is bound, the null pointer below means offset 0 in it, and the call
        // need not wait for the pixels. Unbinding lets later reads use memory pointers again.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, readBuffers[slot]);
        glReadPixels(0, render.height / 4, render.width, render.height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    } else {
        // Reading into plain memory waits here until the frame is drawn.
        glReadPixels(0, render.height / 4, render.width, render.height, GL_BGRA, GL_UNSIGNED_BYTE,
                     readCopies[slot].data());
    }
    ++pending;
}

bool COfflineShow::takeRenderArea(unsigned char *rgb)
{
    return takeReadBack([&](const unsigned char *bgra) {
        const size_t rowBytes = static_cast<size_t>(render.width) * 3, readRowBytes = static_cast<size_t>(render.width) * 4;
        unsigned char *rows = supersample > 1 ? drawnRows.data() : rgb;
        for (int row = 0; row < render.height; ++row) {  // GL rows run bottom-up, video rows top-down
            const unsigned char *from = bgra + static_cast<size_t>(render.height - 1 - row) * readRowBytes;
            unsigned char *to = rows + static_cast<size_t>(row) * rowBytes;
            for (int x = 0; x < render.width; ++x, from += 4, to += 3) {
                // Swaps blue and red and leaves out the fourth byte.
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
            }
        }
        if (supersample > 1)
            BoxFilter::reduce(rows, render.width, render.height, supersample, rgb);
    });
}

bool COfflineShow::handReadBack(CVideoEncoder &encoder, unsigned char *rgb, bool *readFailed)
{
    // Stays false when the callback below does not run, so a failed read is not reported as a
    // frame accepted.
    bool taken = false;
    *readFailed = false;
    if (encoderRows() == CVideoEncoder::Rows::RgbTopDown) {
        *readFailed = !takeRenderArea(rgb);
        return !*readFailed && encoder.writeFrame(rgb);
    }
    if (pending > 0 && copyTextures[oldest]) {
        // The copy is read straight into the encoder's queue: no copy of it in between.
        const int slot = oldest;
        // The slot is given up before the write, so it is free even when the encoder refuses the
        // frame; readCopy uses the saved index. writeFrameWith calls its callback before it
        // returns or not at all, so no later read-back can overwrite the copy first.
        oldest = (oldest + 1) % kReadBacks;
        --pending;
        return encoder.writeFrameWith([&](unsigned char *bgrx) { readCopy(slot, bgrx); });
    }
    *readFailed = !takeReadBack([&](const unsigned char *bgrx) { taken = encoder.writeFrame(bgrx); });
    return taken;
}

void COfflineShow::readCopy(int slot, unsigned char *bgrx)
{
    // Only the read binding is changed and restored, so drawing continues into the frame buffer it
    // had.
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, copyFramebuffers[slot]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Starts at row 0, unlike startReadBack, because the copy holds the render area alone.
    glReadPixels(0, 0, render.width, render.height, GL_BGRA, GL_UNSIGNED_BYTE, bgrx);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
}

bool COfflineShow::takeReadBack(const std::function<void(const unsigned char *bgrx)> &use)
{
    if (pending == 0)
        return false;
    // Serves texture and plain memory slots alike; a pixel buffer object replaces it with its
    // mapped address.
    const unsigned char *bgra = readCopies[oldest].data();
    if (copyTextures[oldest]) {
        readCopy(oldest, readCopies[oldest].data());
    } else if (readBuffers[oldest]) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, readBuffers[oldest]);
        const GLsizeiptr readBytes = static_cast<GLsizeiptr>(render.width) * 4 * render.height;
        // Mapping waits for the transfer to end and may give null, in which case use is not
        // called.
        bgra = static_cast<const unsigned char *>(glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, readBytes, GL_MAP_READ_BIT));
    }
    if (bgra)
        use(bgra);
    // The mapped bytes are gone after this, so use must have finished with them.
    if (readBuffers[oldest]) {
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    // The ring moves on after a failed read too, so one bad read-back does not block those behind
    // it.
    oldest = (oldest + 1) % kReadBacks;
    --pending;
    return bgra != nullptr;
}

void COfflineShow::present()
{
    const SDL_Surface *window = SDL_GetVideoSurface();
    target.present(window ? window->w : kWindowWidth, window ? window->h : kWindowHeight);
    SDL_PumpEvents();
}

void COfflineShow::preview(bool last)
{
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    if (last || now - lastPreview >= std::chrono::milliseconds(kPreviewIntervalMs)) {
        present();
        // now was taken before the picture was shown, so the time present needs counts towards the
        // interval.
        lastPreview = now;
    } else {
        SDL_PumpEvents();
    }
}

void COfflineShow::seekTimeline(int ms)
{
    CDemo *demo = show->getDemo();
    demo->seek(ms - demo->getTime());
    // Read back from the demo instead of copied from ms, so the next step starts where the
    // timeline really stands. gridFrame is left alone; after a jump forward renderUpTo counts off
    // the times passed.
    previous = demo->getTime();
    show->setClock(previous);  // the jump itself is no elapsed time
}

CDemo *COfflineShow::getDemo() const
{
    return show->getDemo();
}
