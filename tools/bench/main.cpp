// Measures what the show costs on this machine and prints a Markdown table: each script node's frame
// time at its middle, the frame of an empty timeline that every frame pays, the start-up time and the
// capture speed. Run from the repo root (the show reads data/), under xvfb-run without a display.
//
//   bench [--frames N]     N frames per measurement (default 300)
#include <SDL/SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "capture/COfflineShow.h"
#include "capture/CVideoEncoder.h"
#include "demo/CDemo.h"
#include "demo/CEffectNode.h"
#include "demo/CTrack.h"
#include "engine/CEngine.h"
#include "scene/CScene.h"

namespace {

constexpr const char *kScriptPath = "data/script.xml";
constexpr const char *kMusicPath = "data/music/nylat.mp3";
constexpr int kFps = 60;                 // frames per second of show time between measured frames
constexpr int kDefaultFrames = 300;      // per measurement
constexpr double kMsPerSecond = 1000.0;
constexpr int kLowPercentile = 10;       // the spread runs from this percentile ...
constexpr int kHighPercentile = 90;      // ... to this one

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ms from this process's start (as the kernel recorded it) to now.
double msSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');  // the command name may hold spaces; fields count from here
    if (close == std::string::npos)
        return -1.0;
    const char *field = text.c_str() + close + 2;  // field 3, the state
    for (int i = 3; i < 22 && field; ++i)
        field = std::strchr(field, ' ') ? std::strchr(field, ' ') + 1 : nullptr;
    if (!field)
        return -1.0;
    const double startTicks = std::strtod(field, nullptr);  // field 22: clock ticks after boot
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * kMsPerSecond + now.tv_nsec / 1e6;
    return nowMs - startTicks * kMsPerSecond / sysconf(_SC_CLK_TCK);
}

struct Summary
{
    double median, low, high;  // ms
};

Summary summarise(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const auto at = [&](int percent) { return times[(times.size() - 1) * percent / 100]; };
    return Summary{at(50), at(kLowPercentile), at(kHighPercentile)};
}

// Waits until the GPU work of the frame is done, then shows it; the wall time of a frame ends here.
void finishFrame(COfflineShow &show)
{
    glFinish();
    show.present();
}

// Frame times of frames frames of the show from ms on, 1000 / kFps ms apart.
std::vector<double> timeShow(COfflineShow &show, int ms, int frames)
{
    show.seekTimeline(ms);
    std::vector<double> times;
    for (int k = 1; k <= frames; ++k) {
        const Clock::time_point start = Clock::now();
        show.renderAt(ms + COfflineShow::frameTime(k, kFps));
        finishFrame(show);
        times.push_back(msSince(start));
    }
    return times;
}

// Frame times of a timeline without nodes: clear, trail copy, overlays and swap.
std::vector<double> timeEmpty(COfflineShow &show, int frames)
{
    CDemo *empty = new CDemo();  // kept, like every timeline: its textures live in the shared cache
    CEngine *engine = CEngine::instance();
    const int origin = show.getTime();
    std::vector<double> times;
    for (int k = 1; k <= frames; ++k) {
        const Clock::time_point start = Clock::now();
        engine->setTime(origin + COfflineShow::frameTime(k, kFps));
        engine->updateFrameFactor();
        empty->frame(COfflineShow::frameTime(k, kFps) - COfflineShow::frameTime(k - 1, kFps));
        finishFrame(show);
        times.push_back(msSince(start));
    }
    show.seekTimeline(origin + COfflineShow::frameTime(frames, kFps));
    return times;
}

// Frames per second of the capture loop (render, read back, hand to ffmpeg) over frames frames from ms.
double captureRate(COfflineShow &show, int ms, int frames)
{
    char folder[] = "/tmp/zorv-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 0.0;
    const std::string path = std::string(folder) + "/bench.mp4";
    CVideoEncoder encoder;
    if (!encoder.open(path, kRenderWidth, kRenderHeight, kFps, frames, kMusicPath)) {
        std::fprintf(stderr, "bench: %s\n", encoder.getError().c_str());
        rmdir(folder);
        return 0.0;
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(kRenderWidth) * kRenderHeight * 3);
    show.seekTimeline(ms);
    const Clock::time_point start = Clock::now();
    for (int k = 1; k <= frames; ++k) {
        show.renderAt(ms + COfflineShow::frameTime(k, kFps));
        show.readRenderArea(rgb.data());
        encoder.writeFrame(rgb.data());
        show.present();
    }
    const bool written = encoder.finish();
    const double seconds = msSince(start) / kMsPerSecond;
    std::remove(path.c_str());
    rmdir(folder);
    return written ? frames / seconds : 0.0;
}

}  // namespace

int main(int argc, char *argv[])
{
    int frames = kDefaultFrames;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench [--frames N]\n");
            return 2;
        }
    }
    // The table goes to the real standard output; the scenes' own console lines go nowhere.
    FILE *table = fdopen(dup(STDOUT_FILENO), "w");
    if (!table || !std::freopen("/dev/null", "w", stdout))
        return 1;
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // nothing is played
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "bench: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    if (!COfflineShow::openWindow("bench"))
        return 1;
    COfflineShow show(kFps, kScriptPath);
    show.renderAt(0);
    finishFrame(show);
    const double startup = msSinceProcessStart();

    const Summary floor = summarise(timeEmpty(show, frames));
    std::fprintf(table, "| Measured at | Median frame (ms) | %d-%d %% range (ms) | x empty frame |\n", kLowPercentile,
                kHighPercentile);
    std::fprintf(table, "|---|---:|---:|---:|\n");
    std::fprintf(table, "| empty timeline (clear, trail copy, overlays, swap) | %.1f | %.1f-%.1f | 1.0 |\n", floor.median,
                floor.low, floor.high);
    std::fflush(table);
    const int span = static_cast<int>(frames * kMsPerSecond / kFps);  // ms of show time measured per node
    for (CTrack *track : show.getDemo()->getTracks())
        for (CEffectNode *node : track->getNodes()) {
            const int ms = std::max(node->getStart(), (node->getStart() + node->getStop() - span) / 2);
            const Summary scene = summarise(timeShow(show, ms, frames));
            std::fprintf(table, "| %s, %.1f-%.1f s | %.1f | %.1f-%.1f | %.1f |\n", node->getScene()->getName().c_str(),
                        ms / kMsPerSecond, (ms + span) / kMsPerSecond, scene.median, scene.low, scene.high,
                        scene.median / floor.median);
            std::fflush(table);
        }
    std::fprintf(table, "\nStart-up (process start to first frame): %.0f ms\n", startup);
    const int captureFrom = 0;
    std::fprintf(table, "Capture (render, read back, encode with ffmpeg): %.1f frames per second\n",
                captureRate(show, captureFrom, frames));
    std::fclose(table);
    SDL_Quit();
    return 0;
}
