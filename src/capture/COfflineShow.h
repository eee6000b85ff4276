#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <vector>

#include "capture/CVideoEncoder.h"
#include "engine/CFrameTarget.h"
#include "engine/CRenderArea.h"
#include "engine/passes/CFrameCopy.h"

class CDemo;
class CProgressBar;
class CShow;

// The show rendered without real-time waiting: the caller sets the clocks, the spectrum follows the timeline.
class COfflineShow
{
public:
    // Opens the OpenGL window an offline render draws in, 1024x768 unless told (SDL video is up); false with
    // the reason on stderr. present() scales the picture into whatever size the window has.
    static bool openWindow(const char *program);
    static bool openWindow(const char *program, int width, int height);
    // ms of timeline time of frame k at fps frames per second.
    static int frameTime(long long k, int fps) { return static_cast<int>(k * 1000 / fps); }

    // Binds the show's frame target at size x supersample, then builds the show with its music following the
    // timeline and the script (none when empty); needs a GL context. Read-backs give size, each pixel the mean
    // of its supersample x supersample drawn ones. Where the show draws into the window: the classic size.
    COfflineShow(int fps, const char *scriptPath, const RenderSize &size = kClassicRenderSize, int supersample = 1);

    // Draws one frame at ms (not before the previous one): engine and timeline clock ms, delta the step.
    void renderAt(int ms);
    // Draws the frames of the fps grid before ms that are still due, then the frame at ms; false, with the
    // frame at ms not drawn, once the stop flag is set.
    bool renderUpTo(int ms);
    // Draws at another render size from the next frame on (the frame target and the engine's targets made anew,
    // the pixel buffers too; allocates): for the bench. false, nothing changed, where the target cannot.
    bool setRenderSize(const RenderSize &size);
    // The size of every read-back: the render size, divided by the supersampling.
    RenderSize outputSize() const;
    // Reads the finished frame's render area as top-down RGB, outputSize() x 3 bytes.
    void readRenderArea(unsigned char *rgb);
    // Starts reading the frame's render area back without waiting for its drawing to finish (a copy drawn in
    // the GL's own queue where the show draws off-screen, else into a pixel buffer object where the context has
    // them): the next frame's work goes to the GL while this one's last steps rasterise. At most kReadBacks are
    // pending, takeRenderArea ends one.
    void startReadBack();
    // Waits for the oldest read-back started and writes it as readRenderArea would; false when none is pending.
    bool takeRenderArea(unsigned char *rgb);
    // The frames' layout handReadBack gives an encoder: the read-back as read, unless it needs filtering.
    CVideoEncoder::Rows encoderRows() const
    {
        return supersample == 1 ? CVideoEncoder::Rows::BgrxBottomUp : CVideoEncoder::Rows::RgbTopDown;
    }
    // Hands the oldest read-back to encoder, opened with encoderRows() (through rgb, outputSize() x 3 bytes,
    // where it is filtered): the render thread neither turns nor reorders the rows, ffmpeg does. false when
    // none was pending or it could not be read (*readFailed true), or when ffmpeg no longer takes frames.
    bool handReadBack(CVideoEncoder &encoder, unsigned char *rgb, bool *readFailed);
    // Waits for the oldest read-back started and calls use with it as GL gave it: rows bottom-up, 4 bytes a
    // pixel (B, G, R, a fourth to ignore), the render size; the bytes are valid only during the call. false
    // when none is pending or it cannot be read.
    bool takeReadBack(const std::function<void(const unsigned char *bgrx)> &use);
    int pendingReadBacks() const { return pending; }
    static constexpr int kReadBacks = 2;
    // Shows the finished frame scaled into the window (buffer swap) and lets the window system's events pass.
    void present();
    // A video's preview: present() when kPreviewIntervalMs of wall time have passed since the last one
    // (or last is set), else only lets the events pass; the video itself never depends on it.
    void preview(bool last);
    // Moves timeline and engine clock to ms without drawing; later frames continue from there.
    void seekTimeline(int ms);

    // renderUpTo stops between two frames once *stop is non-zero (nullptr: never).
    void setStopFlag(const volatile std::sig_atomic_t *stop) { this->stop = stop; }
    // Reports every frame drawn from now on to progress (nullptr: none).
    void setProgress(CProgressBar *progress) { this->progress = progress; }

    int getTime() const { return previous; }  // ms of the last frame drawn
    CDemo *getDemo() const;

private:
    // The window, with or without a depth buffer (the off-screen target needs none).
    static bool openWindow(const char *program, int width, int height, bool depth);
    // The read-backs' copy textures and their frame buffers, made anew at the render size (allocates).
    void defineReadCopies();
    // bgrx (render size x 4 bytes) := the copy of read-back slot, read back from the GL.
    void readCopy(int slot, unsigned char *bgrx);

    static const char *windowProgram;    // the name openWindow gave the window
    int fps;
    int previous;                        // ms of engine and timeline clock of the last frame
    int framesDrawn;
    CProgressBar *progress;              // not owned, may be nullptr
    const volatile std::sig_atomic_t *stop;  // not owned, may be nullptr
    CFrameTarget target;                 // bound before anything is drawn, so every frame is drawn into it
    long long gridFrame;                 // next frame of the fps grid due in renderUpTo
    CShow *show;                         // lives until the process ends, as in a live run
    std::vector<unsigned char> bottomUp; // one render area as GL reads it, bottom row first
    GLuint readBuffers[kReadBacks];      // pixel buffer objects of the read-backs, 0 where there are none
    std::vector<unsigned char> readCopies[kReadBacks];  // the read-backs themselves where there are none
    // Where the show draws off-screen: each pending read-back's render area, copied in the GL's queue, and
    // a frame buffer to read it back from; 0 elsewhere.
    GLuint copyTextures[kReadBacks] = {};
    GLuint copyFramebuffers[kReadBacks] = {};
    CRenderArea copyArea;                // the render size, for the copies
    CFrameCopy frameCopy{copyArea};
    int oldest;                          // index of the oldest pending read-back
    int pending;                         // read-backs started and not yet taken
    std::chrono::steady_clock::time_point lastPreview;
    int supersample;                     // drawn px per output px along each axis
    RenderSize render = kClassicRenderSize;  // the size drawn
    std::vector<unsigned char> drawnRows;    // a supersampled render area, top-down RGB, before the filter
};
