// Measures what the show costs on this machine on both render paths in one run and prints the Markdown the
// figures of docs/bench.md hold: each script node's median frame time in its middle on the reference and
// the fast path and their ratio, the frame of an empty timeline, the start-up time and the capture speed.
// The paths take turns in short blocks over the same frames, so the machine's noise falls on both alike.
// It finds the show's data as the show does; under xvfb-run without a display.
//
//   bench [--frames N] [--block B] [--capture-frames C] [--starts S] [--present WxH]
//     N frames per path at each moment (default 80), in blocks of B frames (default 8);
//     C frames per path at each node for the capture speed (default 20); S start-ups timed (default 5).
//     --present WxH: the window is WxH (run under an X screen of that size) and every frame is shown
//     scaled into it, as a viewer's screen shows it; the table then gives frames with presenting and
//     frames per second, and start-up and capture, which do not depend on the window, are left out.
//     --render-sizes WxH[,WxH...]: instead of the tables, the fast path's frame at each render size, the sizes
//     taking turns in blocks over the same frames, and its cost per pixel against the first size's.
//     --steps: instead of the tables, where the fast path's frame goes at each moment, step by step, the
//     GL finishing its queue between steps; with --present the presenting is one of the steps.
//     --serial: instead of the tables, the frames at every moment in child runs at LP_NUM_THREADS 1, 2 and
//     every core, each frame's wall time t(n) fitted as serial + parallel / n, with the GL thread's CPU time.
//     --at MS[,MS...]: --steps and --serial measure at these timeline moments instead of the nodes' middles.
#include <SDL/SDL.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "capture/COfflineShow.h"
#include "capture/CVideoEncoder.h"
#include "demo/CDemo.h"
#include "demo/CEffectNode.h"
#include "demo/CTrack.h"
#include "app/StartupCheck.h"
#include "engine/CDataFolder.h"
#include "engine/CEngine.h"
#include "engine/ShowPaths.h"
#include "engine/CRenderPath.h"
#include "scene/CScene.h"
#include "show/CShow.h"

namespace {

constexpr const char *kStartupOnly = "--startup-only";  // the child run that times one start-up and exits
constexpr const char *kSerialChild = "--serial-child";  // the child run that prints one thread count's medians
constexpr int kFps = 60;                 // frames per second of show time between measured frames
constexpr int kDefaultFrames = 80;       // per path and moment
constexpr int kDefaultBlock = 8;         // frames a path draws before the other takes its turn
constexpr int kDefaultCaptureFrames = 20;  // per path and node: enough that ffmpeg's start and end weigh little
constexpr int kDefaultStarts = 5;        // start-ups timed, each in a process of its own
constexpr double kMsPerSecond = 1000.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr RenderMode kPaths[] = {RenderMode::Reference, RenderMode::Fast};
constexpr const char *kPresentingStep = "presenting (scale, bars, swap)";
constexpr const char *kBetweenFramesStep = "between frames (timeline, bench)";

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

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// One path's frames: the whole frame, and the part of it spent showing the finished picture.
struct Samples
{
    std::vector<double> frame;       // ms from the frame's start to its picture shown
    std::vector<double> presenting;  // ms from the picture drawn to it shown
    std::vector<double> cpu;         // ms of CPU the GL thread itself spent on the frame
    std::vector<double> waits;       // times the GL thread gave up its core in the frame (waiting, mostly for the rasterizer threads)
};

// ms of CPU this thread has run (not the rasterizer threads').
double threadCpuMs()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * kMsPerSecond + now.tv_nsec / 1e6;
}

// Voluntary context switches of this thread so far.
long threadWaits()
{
    rusage usage;
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

double frameCpuStart = 0.0;  // threadCpuMs() at the start of the frame being timed
long frameWaitsStart = 0;    // threadWaits() at the start of the frame being timed

// A frame's start: its wall clock, with the thread's CPU clock kept for finishFrame.
Clock::time_point frameStart()
{
    frameCpuStart = threadCpuMs();
    frameWaitsStart = threadWaits();
    return Clock::now();
}

// Waits until the GPU work of the frame begun at start is done, then shows it and waits again; the wall
// time of a frame ends here. Adds the frame to times where given.
void finishFrame(COfflineShow &show, Clock::time_point start, Samples *times)
{
    CStepClock &steps = CEngine::instance()->stepClock;
    steps.mark(CEngine::kOwnDrawingStep);
    glFinish();
    const Clock::time_point drawn = Clock::now();
    show.present();
    glFinish();
    steps.mark(kPresentingStep);
    if (times) {
        times->frame.push_back(msSince(start));
        times->presenting.push_back(msSince(drawn));
        times->cpu.push_back(threadCpuMs() - frameCpuStart);
        times->waits.push_back(static_cast<double>(threadWaits() - frameWaitsStart));
    }
}

// Frame times of both paths, indexed like kPaths.
struct PathTimes
{
    Samples path[2];
};

// Draws a block of frames on one path, each timed.
using BlockDrawer = void (*)(COfflineShow &show, int from, int frames, Samples *times);

// Frames from + 1/kFps ... from + frames/kFps of the show.
void drawShowBlock(COfflineShow &show, int from, int frames, Samples *times)
{
    show.seekTimeline(from);
    for (int k = 1; k <= frames; ++k) {
        CEngine::instance()->stepClock.mark(kBetweenFramesStep);
        const Clock::time_point start = frameStart();
        show.renderAt(from + COfflineShow::frameTime(k, kFps));
        finishFrame(show, start, times);
    }
}

// The same frames of a timeline without nodes: clear, trail copy, overlays and swap.
void drawEmptyBlock(COfflineShow &show, int from, int frames, Samples *times)
{
    static CDemo *const empty = new CDemo();  // kept, like every timeline: its textures live in the shared cache
    for (int k = 1; k <= frames; ++k) {
        CEngine::instance()->stepClock.mark(kBetweenFramesStep);
        const Clock::time_point start = frameStart();
        CShow::step(empty, from + COfflineShow::frameTime(k, kFps),
                    COfflineShow::frameTime(k, kFps) - COfflineShow::frameTime(k - 1, kFps));
        finishFrame(show, start, times);
    }
    show.seekTimeline(from);
}

// frames frames per path from ms on, in blocks of block frames that both paths draw in turn (the first
// path alternates from block to block); each path first draws one block untimed.
PathTimes timeBothPaths(COfflineShow &show, BlockDrawer draw, int ms, int frames, int block)
{
    for (const RenderMode path : kPaths) {
        CEngine::instance()->setRenderPath(path);
        draw(show, ms, block, nullptr);
    }
    PathTimes times;
    for (int done = 0, turn = 0; done < frames; done += block, ++turn) {
        const int from = ms + COfflineShow::frameTime(done, kFps);
        const int count = std::min(block, frames - done);
        for (int i = 0; i < 2; ++i) {
            const int path = (turn + i) % 2;
            CEngine::instance()->setRenderPath(kPaths[path]);
            draw(show, from, count, &times.path[path]);
        }
    }
    return times;
}

// frames fast frames per render size from ms on, in blocks that the sizes draw in turn (after one untimed block
// each); the show is left at the first size.
std::vector<Samples> timeSizes(COfflineShow &show, BlockDrawer draw, int ms, int frames, int block,
                               const std::vector<RenderSize> &sizes)
{
    CEngine::instance()->setRenderPath(RenderMode::Fast);
    std::vector<Samples> times(sizes.size());
    for (const RenderSize &size : sizes) {
        show.setRenderSize(size);
        draw(show, ms, block, nullptr);
    }
    for (int done = 0, turn = 0; done < frames; done += block, ++turn) {
        const int from = ms + COfflineShow::frameTime(done, kFps);
        const int count = std::min(block, frames - done);
        for (size_t i = 0; i < sizes.size(); ++i) {
            const size_t at = (turn + i) % sizes.size();
            show.setRenderSize(sizes[at]);
            draw(show, from, count, &times[at]);
        }
    }
    show.setRenderSize(sizes.front());
    return times;
}

// The table of timeSizes at the empty timeline and in the middle of every node.
void printSizes(FILE *table, COfflineShow &show, int frames, int block, const std::vector<RenderSize> &sizes)
{
    const int span = static_cast<int>(frames * kMsPerSecond / kFps);
    std::fprintf(table, "The fast path at %zu render sizes in one run, taking turns in blocks of %d frames; %d frames "
                        "per size at each moment, %d frames per second of show time. \"per px\" is a frame's cost "
                        "per pixel against the first size's.\n\n| Measured at |", sizes.size(), block, frames, kFps);
    for (const RenderSize &size : sizes)
        std::fprintf(table, " %dx%d (ms) |", size.width, size.height);
    for (size_t i = 1; i < sizes.size(); ++i)
        std::fprintf(table, " %dx%d per px |", sizes[i].width, sizes[i].height);
    std::fprintf(table, "\n|---|");
    for (size_t i = 1; i < 2 * sizes.size(); ++i)
        std::fprintf(table, "---:|");
    std::fprintf(table, "\n");
    auto row = [&](const std::string &label, const std::vector<Samples> &times) {
        std::fprintf(table, "| %s |", label.c_str());
        for (const Samples &t : times)
            std::fprintf(table, " %.1f |", median(t.frame));
        const double first = median(times.front().frame);
        const double firstPixels = static_cast<double>(sizes.front().width) * sizes.front().height;
        for (size_t i = 1; i < sizes.size(); ++i) {
            const double pixels = static_cast<double>(sizes[i].width) * sizes[i].height;
            std::fprintf(table, " %.2f |", median(times[i].frame) / first / (pixels / firstPixels));
        }
        std::fprintf(table, "\n");
        std::fflush(table);
    };
    row("empty timeline (clear, trail copy, overlays, swap)",
        timeSizes(show, drawEmptyBlock, show.getTime(), frames, block, sizes));
    for (CTrack *track : show.getDemo()->getTracks())
        for (CEffectNode *node : track->getNodes()) {
            const int ms = std::max(node->getStart(), (node->getStart() + node->getStop() - span) / 2);
            char label[128];
            std::snprintf(label, sizeof label, "%s, %.1f-%.1f s", node->getScene()->getName().c_str(),
                          ms / kMsPerSecond, (ms + span) / kMsPerSecond);
            row(label, timeSizes(show, drawShowBlock, ms, frames, block, sizes));
        }
}

// One moment's steps on the fast path: ms per frame, in the order the clock first booked them.
struct StepProfile
{
    std::string label;
    std::vector<std::pair<std::string, double>> steps;
};

// frames fast frames from ms on with the step clock running, after one untimed block.
StepProfile profileSteps(COfflineShow &show, BlockDrawer draw, const std::string &label, int ms, int frames, int block)
{
    CEngine *engine = CEngine::instance();
    engine->setRenderPath(RenderMode::Fast);
    draw(show, ms, block, nullptr);
    engine->stepClock.setOn(true);
    draw(show, ms, frames, nullptr);
    StepProfile profile{label, {}};
    for (int i = 0; i < engine->stepClock.steps(); ++i)
        if (std::strcmp(engine->stepClock.name(i), kBetweenFramesStep) != 0)
            profile.steps.emplace_back(engine->stepClock.name(i), engine->stepClock.milliseconds(i) / frames);
    engine->stepClock.setOn(false);
    return profile;
}

// Steps down, moments across; a step a moment does not take is left empty.
void printSteps(FILE *table, const std::vector<StepProfile> &profiles)
{
    std::vector<std::string> names;
    for (const StepProfile &p : profiles)
        for (const auto &step : p.steps)
            if (std::find(names.begin(), names.end(), step.first) == names.end())
                names.push_back(step.first);
    std::fprintf(table, "| Step (fast path, ms per frame) |");
    for (const StepProfile &p : profiles)
        std::fprintf(table, " %s |", p.label.c_str());
    std::fprintf(table, "\n|---|");
    for (size_t i = 0; i < profiles.size(); ++i)
        std::fprintf(table, "---:|");
    std::fprintf(table, "\n");
    for (const std::string &name : names) {
        std::fprintf(table, "| %s |", name.c_str());
        for (const StepProfile &p : profiles) {
            const auto found = std::find_if(p.steps.begin(), p.steps.end(), [&](const auto &s) { return s.first == name; });
            if (found == p.steps.end())
                std::fprintf(table, " |");
            else
                std::fprintf(table, " %.2f |", found->second);
        }
        std::fprintf(table, "\n");
    }
    std::fprintf(table, "| **frame** |");
    for (const StepProfile &p : profiles) {
        double sum = 0.0;
        for (const auto &step : p.steps)
            sum += step.second;
        std::fprintf(table, " **%.1f** |", sum);
    }
    std::fprintf(table, "\n");
    std::fflush(table);
}

// Seconds one capture run takes: frames frames at each moment through render, read back and ffmpeg.
double captureSeconds(COfflineShow &show, const std::vector<int> &moments, int frames)
{
    char folder[] = "/tmp/zorv-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 0.0;
    const std::string path = std::string(folder) + "/bench.mp4";
    const int total = frames * static_cast<int>(moments.size());
    const RenderSize size = show.outputSize();
    std::vector<unsigned char> rgb(static_cast<size_t>(size.width) * size.height * 3);
    bool readFailed = false;
    const Clock::time_point start = Clock::now();
    CVideoEncoder encoder;
    encoder.setInputRows(show.encoderRows());
    bool written = encoder.open(path, size.width, size.height, kFps, total, CDataFolder::resolve(ShowPaths::kMusic));
    if (!written)
        std::fprintf(stderr, "bench: %s\n", encoder.getError().c_str());
    for (size_t m = 0; m < moments.size() && written; ++m) {
        show.seekTimeline(moments[m]);
        for (int k = 1; k <= frames && written; ++k) {
            show.renderAt(moments[m] + COfflineShow::frameTime(k, kFps));
            show.startReadBack();
            if (show.pendingReadBacks() == COfflineShow::kReadBacks)
                written = show.handReadBack(encoder, rgb.data(), &readFailed);
            show.preview(m + 1 == moments.size() && k == frames);
        }
    }
    while (written && show.pendingReadBacks() > 0)
        written = show.handReadBack(encoder, rgb.data(), &readFailed);
    written = written && encoder.finish();
    const double seconds = msSince(start) / kMsPerSecond;
    std::remove(path.c_str());
    rmdir(folder);
    return written ? seconds : 0.0;
}

// Frames per second of the capture on each path, runs in the order reference, fast, fast, reference.
void captureRates(COfflineShow &show, const std::vector<int> &moments, int frames, double rates[2])
{
    const int half = std::max(1, frames / 2);
    double seconds[2] = {0.0, 0.0};
    bool failed[2] = {false, false};
    for (const int path : {0, 1, 1, 0}) {
        CEngine::instance()->setRenderPath(kPaths[path]);
        const double run = captureSeconds(show, moments, half);
        seconds[path] += run;
        failed[path] = failed[path] || run <= 0.0;
    }
    for (int path = 0; path < 2; ++path)
        rates[path] = failed[path] ? 0.0 : 2.0 * half * moments.size() / seconds[path];
}

// "WxH[,WxH...]" of render sizes into sizes; false when one is no render size.
bool parseSizes(const char *list, std::vector<RenderSize> *sizes)
{
    std::string rest = list;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        RenderSize size{};
        if (!CRenderArea::parse(rest.substr(0, comma).c_str(), &size))
            return false;
        sizes->push_back(size);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return !sizes->empty();
}

// Opens the window the show draws in, width x height px; false when there is no GL window.
bool openWindow(int width, int height)
{
    setenv("ZORV_SOUND", "silent", 1);  // nothing is played
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "bench: cannot start SDL: %s\n", SDL_GetError());
        return false;
    }
    return COfflineShow::openWindow("bench", width, height);
}

// One start-up's milestones, ms from process start.
struct Startup
{
    double window;  // the GL window is open
    double built;   // engine, images, music, scenes and script are ready
    double frame;   // the first frame is finished
};

// Times one start-up of this program, in a process of its own; false on failure.
bool timeOneStartup(const std::string &self, Startup *startup)
{
    const std::string command = "'" + self + "' " + kStartupOnly;
    FILE *child = popen(command.c_str(), "r");
    if (!child)
        return false;
    const bool read = std::fscanf(child, "%lf %lf %lf", &startup->window, &startup->built, &startup->frame) == 3;
    return pclose(child) == 0 && read;
}

std::string selfPath()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    path[length] = '\0';
    return path;
}

// The table's head: its columns, and with presenting the frames per second and presenting's share.
void printHead(FILE *table, bool presenting)
{
    if (presenting) {
        std::fprintf(table, "| Measured at | Reference median (ms) | Fast median (ms) | Reference fps | Fast fps | "
                            "Fast presenting (ms) | Fast / reference |\n");
        std::fprintf(table, "|---|---:|---:|---:|---:|---:|---:|\n");
    } else {
        std::fprintf(table, "| Measured at | Reference median (ms) | Fast median (ms) | Fast / reference |\n");
        std::fprintf(table, "|---|---:|---:|---:|\n");
    }
    std::fflush(table);
}

double perSecond(double ms)
{
    return ms > 0.0 ? kMsPerSecond / ms : 0.0;
}

void printRow(FILE *table, const std::string &label, const PathTimes &times, bool presenting)
{
    const double reference = median(times.path[0].frame);
    const double fast = median(times.path[1].frame);
    const double ratio = reference > 0.0 ? fast / reference : 0.0;
    if (presenting)
        std::fprintf(table, "| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.2f |\n", label.c_str(), reference, fast,
                     perSecond(reference), perSecond(fast), median(times.path[1].presenting), ratio);
    else
        std::fprintf(table, "| %s | %.1f | %.1f | %.2f |\n", label.c_str(), reference, fast, ratio);
    std::fflush(table);
}

// Width and height from "WxH", both whole numbers from 1 to 16384; false otherwise.
bool parseSize(const char *text, int *width, int *height)
{
    constexpr int kMaxSide = 16384;  // px
    char cross = 0, rest = 0;
    if (std::sscanf(text, "%d%c%d%c", width, &cross, height, &rest) != 3 || cross != 'x')
        return false;
    return *width >= 1 && *height >= 1 && *width <= kMaxSide && *height <= kMaxSide;
}

// One moment's medians at one thread count, per path as in kPaths: wall and GL thread CPU, ms per frame.
struct SerialRow
{
    std::string label;
    double wall[2];
    double cpu[2];
    double waits[2];
};

// The child's line for one moment: label, then wall and CPU of each path, tab-separated.
void printSerialLine(FILE *table, const std::string &label, const PathTimes &times)
{
    std::fprintf(table, "%s", label.c_str());
    for (const Samples &path : times.path)
        std::fprintf(table, "\t%.3f\t%.3f\t%.1f", median(path.frame), median(path.cpu), median(path.waits));
    std::fprintf(table, "\n");
    std::fflush(table);
}

// Runs this program as a serial child at LP_NUM_THREADS threads with the given switches; its rows, empty on failure.
std::vector<SerialRow> runSerialChild(const std::string &self, int threads, const std::string &switches)
{
    const std::string command = "LP_NUM_THREADS=" + std::to_string(threads) + " '" + self + "' " + kSerialChild + switches;
    std::vector<SerialRow> rows;
    FILE *child = popen(command.c_str(), "r");
    if (!child)
        return rows;
    char line[512];
    while (std::fgets(line, sizeof line, child)) {
        char *tab = std::strchr(line, '\t');
        if (!tab)
            continue;
        SerialRow row;
        row.label.assign(line, tab);
        if (std::sscanf(tab, "%lf %lf %lf %lf %lf %lf", &row.wall[0], &row.cpu[0], &row.waits[0], &row.wall[1],
                        &row.cpu[1], &row.waits[1]) == 6)
            rows.push_back(row);
    }
    if (pclose(child) != 0)
        rows.clear();
    return rows;
}

// Least squares fit of t = serial + parallel / n over the thread counts n; parallel is the one-thread share.
void fitSerial(const std::vector<int> &threads, const std::vector<double> &ms, double *serial, double *parallel)
{
    double meanX = 0.0, meanY = 0.0;
    for (size_t i = 0; i < threads.size(); ++i) {
        meanX += 1.0 / threads[i] / threads.size();
        meanY += ms[i] / threads.size();
    }
    double covariance = 0.0, variance = 0.0;
    for (size_t i = 0; i < threads.size(); ++i) {
        const double dx = 1.0 / threads[i] - meanX;
        covariance += dx * (ms[i] - meanY);
        variance += dx * dx;
    }
    *parallel = variance > 0.0 ? covariance / variance : 0.0;
    *serial = meanY - *parallel * meanX;
}

// Child runs at 1, 2 and every core, then the fitted parts per moment and path and the paths' ratios.
int measureSerial(FILE *table, const std::string &self, const std::string &switches, int frames, int block)
{
    const int cores = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    std::vector<int> threads = {1, 2};
    if (cores > 2)
        threads.push_back(cores);
    std::vector<std::vector<SerialRow>> runs;
    for (const int n : threads) {
        runs.push_back(runSerialChild(self, n, switches));
        if (runs.back().empty()) {
            std::fprintf(stderr, "bench: the run at LP_NUM_THREADS=%d failed\n", n);
            return 1;
        }
    }
    const int all = threads.back();
    std::fprintf(table, "Each frame's wall time at LP_NUM_THREADS n (%d cores online), fitted as serial + parallel / n over "
                        "n = 1, 2%s; medians of %d frames per path at each moment in blocks of %d, each thread count in "
                        "a process of its own; GL thread CPU is the CPU time the thread that draws spends per frame, its waits the times "
                        "per frame it gives up its core (mostly to wait for the rasterizer threads).\n\n",
                 cores, cores > 2 ? (", " + std::to_string(cores)).c_str() : "", frames, block);
    std::fprintf(table, "| Measured at | Path |");
    for (const int n : threads)
        std::fprintf(table, " %d thread%s (ms) |", n, n == 1 ? "" : "s");
    std::fprintf(table, " GL thread CPU at %d (ms) | GL thread waits at %d | Serial (ms) | Parallel at 1 (ms) | "
                        "Serial share at %d |\n", all, all, all);
    std::fprintf(table, "|---|---|");
    for (size_t i = 0; i < threads.size(); ++i)
        std::fprintf(table, "---:|");
    std::fprintf(table, "---:|---:|---:|---:|---:|\n");
    for (size_t row = 0; row < runs[0].size(); ++row) {
        for (int path = 0; path < 2; ++path) {
            std::vector<double> ms;
            for (const auto &run : runs)
                ms.push_back(row < run.size() ? run[row].wall[path] : 0.0);
            double serial = 0.0, parallel = 0.0;
            fitSerial(threads, ms, &serial, &parallel);
            std::fprintf(table, "| %s | %s |", runs[0][row].label.c_str(), CRenderPath::name(kPaths[path]));
            for (const double t : ms)
                std::fprintf(table, " %.1f |", t);
            const double cpu = row < runs.back().size() ? runs.back()[row].cpu[path] : 0.0;
            const double waits = row < runs.back().size() ? runs.back()[row].waits[path] : 0.0;
            std::fprintf(table, " %.1f | %.0f | %.1f | %.1f | %.2f |\n", cpu, waits, serial, parallel,
                         ms.back() > 0.0 ? serial / ms.back() : 0.0);
        }
    }
    std::fprintf(table, "\n| Measured at | Fast / reference at 2 threads | at %d |\n|---|---:|---:|\n", all);
    for (size_t row = 0; row < runs[0].size(); ++row) {
        const SerialRow &two = runs[1][row];
        const SerialRow &every = row < runs.back().size() ? runs.back()[row] : two;
        std::fprintf(table, "| %s | %.2f | %.2f |\n", runs[0][row].label.c_str(),
                     two.wall[0] > 0.0 ? two.wall[1] / two.wall[0] : 0.0,
                     every.wall[0] > 0.0 ? every.wall[1] / every.wall[0] : 0.0);
    }
    std::fflush(table);
    return 0;
}

// Calls measure(label, ms) at the middle span ms of every node, labelled "scene N s", in the script's order;
// when moments were chosen, at each of those instead (timeline ms), labelled "scene N.N s" by the node holding it.
void forEachNodeMiddle(COfflineShow &show, int span, const std::vector<int> &chosen,
                       const std::function<void(const char *, int)> &measure)
{
    for (const int ms : chosen) {
        std::string scene = "no node";
        for (CTrack *track : show.getDemo()->getTracks())
            for (CEffectNode *node : track->getNodes())
                if (node->getStart() <= ms && ms < node->getStop())
                    scene = node->getScene()->getName();
        char label[128];
        std::snprintf(label, sizeof label, "%s %.1f s", scene.c_str(), ms / kMsPerSecond);
        measure(label, ms);
    }
    if (!chosen.empty())
        return;
    for (CTrack *track : show.getDemo()->getTracks())
        for (CEffectNode *node : track->getNodes()) {
            const int ms = std::max(node->getStart(), (node->getStart() + node->getStop() - span) / 2);
            char label[128];
            std::snprintf(label, sizeof label, "%s %.0f s", node->getScene()->getName().c_str(), ms / kMsPerSecond);
            measure(label, ms);
        }
}

int usage()
{
    std::fprintf(stderr, "usage: bench [--frames N] [--block B] [--capture-frames C] [--starts S] [--present WxH] [--steps] "
                         "[--render-sizes WxH[,WxH...]] [--serial] [--at MS[,MS...]]\n");
    return 2;
}

}  // namespace

int main(int argc, char *argv[])
{
    int frames = kDefaultFrames;
    int block = kDefaultBlock;
    int captureFrames = kDefaultCaptureFrames;
    int starts = kDefaultStarts;
    bool startupOnly = false;
    bool presenting = false;
    bool profiling = false;
    bool serial = false, serialChild = false;
    std::string childSwitches;  // what a serial child is given: frames, block and window
    int windowWidth = kWindowWidth, windowHeight = kWindowHeight;
    std::vector<RenderSize> sizes;  // "--render-sizes": the sizes' table instead of the paths'
    std::vector<int> chosen;        // "--at": timeline ms measured instead of the nodes' middles
    for (int i = 1; i < argc; ++i) {
        int *value = nullptr;
        if (std::strcmp(argv[i], "--present") == 0) {
            if (i + 1 >= argc || !parseSize(argv[++i], &windowWidth, &windowHeight))
                return usage();
            presenting = true;
            childSwitches += std::string(" --present ") + argv[i];
            continue;
        }
        if (std::strcmp(argv[i], "--serial") == 0 || std::strcmp(argv[i], kSerialChild) == 0) {
            (std::strcmp(argv[i], "--serial") == 0 ? serial : serialChild) = true;
            continue;
        }
        if (std::strcmp(argv[i], "--render-sizes") == 0) {
            if (i + 1 >= argc || !parseSizes(argv[++i], &sizes))
                return usage();
            continue;
        }
        if (std::strcmp(argv[i], "--at") == 0) {
            if (i + 1 >= argc)
                return usage();
            for (const char *item = argv[++i]; *item;) {
                chosen.push_back(std::atoi(item));
                const char *comma = std::strchr(item, ',');
                item = comma ? comma + 1 : item + std::strlen(item);
            }
            childSwitches += std::string(" --at ") + argv[i];
            continue;
        }
        if (std::strcmp(argv[i], "--steps") == 0) {
            profiling = true;
            continue;
        }
        if (std::strcmp(argv[i], "--frames") == 0)
            value = &frames;
        else if (std::strcmp(argv[i], "--block") == 0)
            value = &block;
        else if (std::strcmp(argv[i], "--capture-frames") == 0)
            value = &captureFrames;
        else if (std::strcmp(argv[i], "--starts") == 0)
            value = &starts;
        else if (std::strcmp(argv[i], kStartupOnly) == 0)
            startupOnly = true;
        else
            return usage();
        if (value) {
            if (i + 1 >= argc)
                return usage();
            *value = std::max(1, std::atoi(argv[++i]));
            if (value == &frames || value == &block)
                childSwitches += std::string(" ") + argv[i - 1] + " " + std::to_string(*value);
        }
    }
    const std::string noData = StartupCheck::dataFolder("bench", CDataFolder::placesOfThisProcess());
    if (!noData.empty()) {
        std::fprintf(stderr, "%s\n", noData.c_str());
        return 1;
    }
    const RenderMode startupPath = CRenderPath::fromEnvironment();  // ZORV_RENDER's choice, which the start-ups run on
    // The table goes to the real standard output; the scenes' own console lines go nowhere.
    FILE *table = fdopen(dup(STDOUT_FILENO), "w");
    if (!table || !std::freopen("/dev/null", "w", stdout))
        return 1;

    if (!openWindow(windowWidth, windowHeight))
        return 1;
    if (startupOnly) {
        const double window = msSinceProcessStart();
        COfflineShow *show = new COfflineShow(kFps, ShowPaths::kScript);
        const double built = msSinceProcessStart();
        show->renderAt(0);
        glFinish();
        std::fprintf(table, "%.1f %.1f %.1f\n", window, built, msSinceProcessStart());
        std::fclose(table);
        return 0;
    }
    if (serial) {
        // The children draw while this window stays open, as the start-ups below do.
        const int failed = measureSerial(table, selfPath(), childSwitches, frames, block);
        std::fclose(table);
        SDL_Quit();
        return failed;
    }

    // The start-ups run while this window is open: an X server without -noreset resets when its last client
    // leaves, and refuses GL to whoever connects meanwhile.
    std::vector<double> windows, builds, frames0, totals;
    const std::string self = selfPath();
    for (int i = 0; i < starts && !presenting && !profiling && sizes.empty() && !serialChild; ++i) {
        Startup startup;
        if (!timeOneStartup(self, &startup))
            continue;
        windows.push_back(startup.window);
        builds.push_back(startup.built - startup.window);
        frames0.push_back(startup.frame - startup.built);
        totals.push_back(startup.frame);
    }

    COfflineShow *show = new COfflineShow(kFps, ShowPaths::kScript);
    show->renderAt(0);
    finishFrame(*show, Clock::now(), nullptr);
    const int span = static_cast<int>(frames * kMsPerSecond / kFps);  // ms of show time measured per node

    if (!sizes.empty()) {
        printSizes(table, *show, frames, block, sizes);
        std::fclose(table);
        SDL_Quit();
        return 0;
    }
    if (serialChild) {
        printSerialLine(table, "empty timeline", timeBothPaths(*show, drawEmptyBlock, show->getTime(), frames, block));
        forEachNodeMiddle(*show, span, chosen, [&](const char *label, int ms) {
            printSerialLine(table, label, timeBothPaths(*show, drawShowBlock, ms, frames, block));
        });
        std::fclose(table);
        SDL_Quit();
        return 0;
    }
    if (profiling) {
        std::fprintf(table, "Where the fast path's frame goes, %d frames at each moment, 60 frames per second of show "
                            "time, the GL finishing its queue between steps%s.\n\n", frames,
                     presenting ? "; every frame is shown scaled into the window" : "");
        std::vector<StepProfile> profiles;
        profiles.push_back(profileSteps(*show, drawEmptyBlock, "empty", show->getTime(), frames, block));
        forEachNodeMiddle(*show, span, chosen, [&](const char *label, int ms) {
            profiles.push_back(profileSteps(*show, drawShowBlock, label, ms, frames, block));
        });
        printSteps(table, profiles);
        std::fclose(table);
        SDL_Quit();
        return 0;
    }

    std::fprintf(table, "Both render paths in one run, taking turns in blocks of %d frames; %d frames per path at "
                        "each moment, %d frames per second of show time.", block, frames, kFps);
    if (presenting)
        std::fprintf(table, " Every frame is shown in a %dx%d window: scaled to fit, black bars, buffer swap; "
                            "\"presenting\" is that share of a fast frame.", windowWidth, windowHeight);
    std::fprintf(table, "\n\n");
    printHead(table, presenting);
    printRow(table, "empty timeline (clear, trail copy, overlays, swap)",
             timeBothPaths(*show, drawEmptyBlock, show->getTime(), frames, block), presenting);
    std::vector<int> moments;
    for (CTrack *track : show->getDemo()->getTracks())
        for (CEffectNode *node : track->getNodes()) {
            const int ms = std::max(node->getStart(), (node->getStart() + node->getStop() - span) / 2);
            moments.push_back(ms);
            char label[128];
            std::snprintf(label, sizeof label, "%s, %.1f-%.1f s", node->getScene()->getName().c_str(),
                          ms / kMsPerSecond, (ms + span) / kMsPerSecond);
            printRow(table, label, timeBothPaths(*show, drawShowBlock, ms, frames, block), presenting);
        }
    if (presenting) {
        std::fclose(table);
        SDL_Quit();
        return 0;
    }

    // Each step's median; they need not add up to the total's median.
    if (frames0.empty())
        std::fprintf(table, "\nStart-up (process start to the first finished frame): not measured\n");
    else
        std::fprintf(table, "\nStart-up (process start to the first finished frame, %s path, median of %zu "
                            "starts): %.0f ms; steps: window open %.0f, show built (engine, images, music, "
                            "scenes, script) %.0f, first frame %.0f ms\n", CRenderPath::name(startupPath),
                     frames0.size(), median(totals), median(windows), median(builds), median(frames0));
    std::fflush(table);
    double rates[2] = {0.0, 0.0};
    captureRates(*show, moments, captureFrames, rates);
    const double showFrames = kShowLength / kMsPerSecond * kFps;
    std::fprintf(table, "Capture (render, read back, encode with ffmpeg; %d frames per path at each node): "
                        "reference %.1f, fast %.1f frames per second (x%.1f); the whole %d fps video in about "
                        "%.0f and %.0f minutes\n", 2 * std::max(1, captureFrames / 2), rates[0], rates[1],
                 rates[0] > 0.0 ? rates[1] / rates[0] : 0.0, kFps,
                 rates[0] > 0.0 ? showFrames / rates[0] / kSecondsPerMinute : 0.0,
                 rates[1] > 0.0 ? showFrames / rates[1] / kSecondsPerMinute : 0.0);
    std::fclose(table);
    SDL_Quit();
    return 0;
}
