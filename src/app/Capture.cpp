#include "app/Capture.h"

#include <SDL/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "capture/CContactSheet.h"
#include "capture/COfflineShow.h"
#include "capture/CProgressBar.h"
#include "capture/CVideoEncoder.h"
#include "capture/PngFile.h"
#include "demo/CDemo.h"
#include "app/CommandLine.h"
#include "app/RenderSizeChoice.h"
#include "engine/CDataFolder.h"
#include "engine/CEngine.h"
#include "engine/ShowPaths.h"

#include <X11/Xlib.h>  // last: its macros (None, Status, Bool) would clash with the names above

namespace {

constexpr const char *kProgram = "zorv";
constexpr const char *kSheetName = "contact-sheet.png";
constexpr int kMaxFps = 240;             // frames per second a capture accepts
constexpr int kMaxVideoSide = 8192;      // px, largest side "--size" accepts (H.264 in yuv420p wants even sides)
constexpr int kSheetInterval = 4000;     // ms of timeline time between contact sheet frames
constexpr int kMsPerSecond = 1000;
constexpr int kSecondsPerMinute = 60;
constexpr int kMaxSupersample = 4;      // drawn px per output px along each axis "--supersample" accepts

volatile std::sig_atomic_t interrupted = 0;  // set by SIGINT / SIGTERM; the frame loop stops cleanly

extern "C" void onInterrupt(int)
{
    interrupted = 1;
}

// SIGINT, SIGTERM and SIGHUP end the loop instead of the process, SIGPIPE becomes a write error.
void catchSignals()
{
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    std::signal(SIGHUP, onInterrupt);
    std::signal(SIGPIPE, SIG_IGN);
}

// The X server went away (xvfb-run's dies with the Ctrl-C that stops us): Xlib would end the process with
// the video's temporary file still there, so remove it first and end with one line.
extern "C" int onDisplayLost(Display *)
{
    CVideoEncoder::abortOpen();
    std::fprintf(stderr, "%s: lost the X display; capture stopped, no unfinished file left\n", kProgram);
    std::_Exit(1);
}

// Frames of lengthMs ms at fps: every frame time k x 1000 / fps below lengthMs.
int frameCountOf(int lengthMs, int fps)
{
    return static_cast<int>((static_cast<long long>(lengthMs) * fps + kMsPerSecond - 1) / kMsPerSecond);
}

// Opens the window and builds the show at the render size the options ask for, saying which in one line;
// nullptr (reason printed) when there is no GL window or no such size.
COfflineShow *buildShow(const CommandLine &options)
{
    if (!COfflineShow::openWindow(kProgram))
        return nullptr;
    XSetIOErrorHandler(onDisplayLost);
    const RenderSizeChoice::Request request{options.renderSize, options.videoWidth, options.videoHeight, true,
                                            options.supersample};
    RenderSize size = kClassicRenderSize;
    std::string line;
    if (!RenderSizeChoice::choose(request, &size, &line)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
        return nullptr;
    }
    std::printf("%s: %s\n", kProgram, line.c_str());
    COfflineShow *show = new COfflineShow(options.fps, ShowPaths::kScript, size, options.supersample);
    show->setStopFlag(&interrupted);
    CEngine::instance()->setGentle(options.gentle);
    return show;
}

// Bytes of one read-back of the show: top-down RGB at its output size.
size_t frameBytes(const COfflineShow &show)
{
    const RenderSize size = show.outputSize();
    return static_cast<size_t>(size.width) * size.height * 3;
}

// "m:ss" of a timeline time in ms, as the sheet labels its tiles.
std::string clockLabel(int ms)
{
    char text[32];
    const int seconds = ms / kMsPerSecond;
    std::snprintf(text, sizeof text, "%d:%02d", seconds / kSecondsPerMinute, seconds % kSecondsPerMinute);
    return text;
}

int captureVideo(const CommandLine &options, int lengthMs)
{
    const int frames = frameCountOf(lengthMs, options.fps);
    const std::string music = CDataFolder::resolve(ShowPaths::kMusic);
    const std::string audio = access(music.c_str(), R_OK) == 0 ? music : "";
    if (audio.empty())
        std::fprintf(stderr, "%s: %s is missing; the video will have no sound\n", kProgram, music.c_str());
    COfflineShow *show = buildShow(options);
    if (!show)
        return 1;
    const RenderSize size = show->outputSize();
    CVideoEncoder encoder;
    encoder.setOutputSize(options.videoWidth, options.videoHeight);
    encoder.setInputRows(show->encoderRows());
    if (!encoder.open(options.captureFile, size.width, size.height, options.fps, frames, audio)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, encoder.getError().c_str());
        return 1;
    }
    std::vector<unsigned char> rgb(frameBytes(*show));
    CProgressBar progress(frames, stderr);
    show->setProgress(&progress);
    // Frame k is read back while frame k + 1 draws, and handed to ffmpeg's own thread after that.
    bool readFailed = false;
    auto handOver = [&]() { return show->handReadBack(encoder, rgb.data(), &readFailed); };
    bool writing = true;
    for (int k = 0; k < frames && !interrupted && writing; ++k) {
        show->renderAt(COfflineShow::frameTime(k, options.fps));
        show->startReadBack();
        if (show->pendingReadBacks() == COfflineShow::kReadBacks)
            writing = handOver();
        show->preview(k == frames - 1);
    }
    while (writing && !interrupted && show->pendingReadBacks() > 0)
        writing = handOver();
    progress.finish();
    if (readFailed) {
        encoder.abort();
        std::fprintf(stderr, "%s: cannot read a frame back from OpenGL; nothing written to \"%s\"\n", kProgram,
                     options.captureFile.c_str());
        return 1;
    }
    if (interrupted) {
        encoder.abort();
        std::fprintf(stderr, "%s: interrupted; nothing written to \"%s\"\n", kProgram, options.captureFile.c_str());
        return 1;
    }
    if (!encoder.finish()) {
        std::fprintf(stderr, "%s: %s\n", kProgram, encoder.getError().c_str());
        return 1;
    }
    std::fprintf(stderr, "%s: %d frames at %d fps (%.1f frames rendered per second) in \"%s\"\n", kProgram, frames,
                 options.fps, progress.getRate(), options.captureFile.c_str());
    return 0;
}

// Makes dir (one level) unless it exists; false with the reason printed.
bool ensureFolder(const std::string &dir)
{
    struct stat info;
    if (stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    if (mkdir(dir.c_str(), 0755) == 0)
        return true;
    std::fprintf(stderr, "%s: cannot make folder \"%s\": %s\n", kProgram, dir.c_str(), std::strerror(errno));
    return false;
}

int captureStills(const CommandLine &options, std::vector<int> times)
{
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    COfflineShow *show = buildShow(options);
    if (!show)
        return 1;
    const RenderSize size = show->outputSize();
    std::vector<unsigned char> rgb(frameBytes(*show));
    int status = 0;
    int written = 0;
    for (const int ms : times) {
        // With a lead, only the frames of the last leadMs before the moment are drawn.
        if (options.leadMs >= 0 && ms - options.leadMs > show->getTime())
            show->seekTimeline(ms - options.leadMs);
        if (interrupted || !show->renderUpTo(ms)) {
            std::fprintf(stderr, "%s: interrupted; %d of %zu stills written to \"%s\"\n", kProgram, written,
                         times.size(), options.captureFramesDir.c_str());
            return 1;
        }
        show->readRenderArea(rgb.data());
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", ms);
        const std::string path = options.captureFramesDir + name;
        if (writeRgbPng(path, size.width, size.height, rgb.data())) {
            std::printf("%s\n", path.c_str());
            std::fflush(stdout);
            ++written;
        } else {
            std::fprintf(stderr, "%s: cannot write \"%s\"\n", kProgram, path.c_str());
            status = 1;
        }
        show->present();
    }
    return status;
}

int captureSheet(const CommandLine &options, int lengthMs)
{
    const int tiles = (lengthMs + kSheetInterval - 1) / kSheetInterval;
    const int lastMs = (tiles - 1) * kSheetInterval;
    COfflineShow *show = buildShow(options);
    if (!show)
        return 1;
    const RenderSize size = show->outputSize();
    const std::string font = CDataFolder::resolve(ShowPaths::kFont);
    CContactSheet sheet(tiles, size.width, size.height, font.c_str());
    std::vector<unsigned char> rgb(frameBytes(*show));
    CProgressBar progress(frameCountOf(lastMs, options.fps) + 1, stderr);
    show->setProgress(&progress);
    for (int tile = 0; tile < tiles && !interrupted; ++tile) {
        const int ms = tile * kSheetInterval;
        if (!show->renderUpTo(ms))
            break;
        show->readRenderArea(rgb.data());
        sheet.place(tile, rgb.data(), clockLabel(ms));
        show->present();
    }
    progress.finish();
    const std::string path = options.captureFramesDir + "/" + kSheetName;
    if (interrupted) {
        std::fprintf(stderr, "%s: interrupted; nothing written to \"%s\"\n", kProgram, path.c_str());
        return 1;
    }
    if (!sheet.write(path)) {
        std::fprintf(stderr, "%s: cannot write \"%s\"\n", kProgram, path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}

}  // namespace

int runCapture(const CommandLine &options)
{
    const int lengthMs = options.lengthMs < 0 ? kShowLength : options.lengthMs;
    int status = 1;
    if (options.fps < 1 || options.fps > kMaxFps) {
        std::fprintf(stderr, "%s: --fps wants a whole number from 1 to %d\n", kProgram, kMaxFps);
    } else if (options.videoWidth != 0 && (options.videoWidth < 2 || options.videoHeight < 2 ||
                                           options.videoWidth > kMaxVideoSide || options.videoHeight > kMaxVideoSide ||
                                           options.videoWidth % 2 || options.videoHeight % 2)) {
        std::fprintf(stderr, "%s: --size wants WxH, two even whole numbers from 2 to %d, such as 1920x1080\n", kProgram,
                     kMaxVideoSide);
    } else if (options.supersample != 1 && (options.supersample < 2 || options.supersample > kMaxSupersample)) {
        std::fprintf(stderr, "%s: --supersample wants a whole number from 2 to %d\n", kProgram, kMaxSupersample);
    } else if (lengthMs < 1) {
        std::fprintf(stderr, "%s: --length wants a positive number of ms\n", kProgram);
    } else if (!options.captureFile.empty() && !options.captureFramesDir.empty()) {
        std::fprintf(stderr, "%s: --capture and --capture-frames go in separate runs\n", kProgram);
    } else if (std::any_of(options.atTimes.begin(), options.atTimes.end(), [](int ms) { return ms < 0; })) {
        std::fprintf(stderr, "%s: --at wants times of 0 ms or more\n", kProgram);
    } else {
        catchSignals();
        if (!options.captureFile.empty())
            status = captureVideo(options, lengthMs);
        else if (ensureFolder(options.captureFramesDir))
            status = options.atTimes.empty() ? captureSheet(options, lengthMs) : captureStills(options, options.atTimes);
    }
    SDL_Quit();
    return status;
}
