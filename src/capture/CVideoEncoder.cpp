#include "capture/CVideoEncoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/CFrameTarget.h"

extern char **environ;

namespace {

constexpr const char *kEncoder = "ffmpeg";
// x264's fastest preset at a lower rate factor: on the show's frames it measures the same PSNR as veryfast at
// 18 (40.7 dB, visually lossless here) for a third of the encoder's CPU, which the renderer needs, and files
// about 60 % larger.
constexpr const char *kQuality = "16";        // x264 constant rate factor
constexpr const char *kPreset = "ultrafast";  // x264 speed
// One encoder thread: x264's frame threads cost half as much CPU again, taken from the renderer, which
// runs alongside on the same cores and is the slow side.
constexpr const char *kEncoderThreads = "1";
constexpr const char *kAudioBitrate = "192k";
// Frames that may wait for ffmpeg: enough to ride out one slow frame on either side.
constexpr size_t kQueuedFrames = 3;
// Bytes the pipe to ffmpeg holds (the most an unprivileged process may ask): a frame crosses it in a few
// writes instead of one per 64 KiB, each waking ffmpeg's reading thread and our writing one.
constexpr int kPipeBytes = 1 << 20;

// Folder part of path with its trailing slash, or "./" for a bare name.
std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string fileOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CVideoEncoder *CVideoEncoder::openEncoder = nullptr;

CVideoEncoder::CVideoEncoder()
    : frameBytes(0), outputWidth(0), outputHeight(0), child(-1), input(-1), first(0), queued(0), closing(false),
      failed(false)
{
}

void CVideoEncoder::setOutputSize(int width, int height)
{
    outputWidth = width;
    outputHeight = height;
}

CVideoEncoder::~CVideoEncoder()
{
    if (child > 0 || !temporary.empty())
        abort();
}

bool CVideoEncoder::open(const std::string &path, int width, int height, int fps, int frameCount,
                         const std::string &audioPath)
{
    target = path;
    const bool bgrx = inputRows == Rows::BgrxBottomUp;
    frameBytes = static_cast<size_t>(width) * height * (bgrx ? 4 : 3);
    struct stat info;
    if (path.empty() || path.back() == '/' || (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
        error = "cannot write \"" + path + "\": it is a folder";
        return false;
    }
    // Same folder (so the final rename stays on one file system), hidden, extension kept for ffmpeg.
    const std::string candidate = folderOf(path) + ".partial-" + std::to_string(getpid()) + "-" + fileOf(path);
    const int probe = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (probe < 0) {
        error = "cannot write \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    ::close(probe);
    temporary = candidate;

    char size[32], rate[16], seconds[32];
    std::snprintf(size, sizeof size, "%dx%d", width, height);
    std::snprintf(rate, sizeof rate, "%d", fps);
    const long long micros = static_cast<long long>(frameCount) * 1000000 / fps;
    std::snprintf(seconds, sizeof seconds, "%lld.%06lld", micros / 1000000, micros % 1000000);
    const std::string audioInput = "file:" + audioPath;
    const std::string output = "file:" + temporary;  // "file:" so no part of the name reads as a protocol
    std::vector<const char *> args = {kEncoder, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                      "-f", "rawvideo", "-pixel_format", bgrx ? "bgr0" : "rgb24", "-video_size", size,
                                      "-framerate", rate, "-i", "pipe:0"};
    if (!audioPath.empty())
        args.insert(args.end(), {"-i", audioInput.c_str(), "-map", "0:v:0", "-map", "1:a:0",
                                 "-c:a", "aac", "-b:a", kAudioBitrate});
    // Rows read back bottom-up are turned first; then the same place as in a window of that size: as large as
    // fits, centred, linear filtering, black bars.
    std::string filter = bgrx ? "vflip" : "";
    if (outputWidth > 0 && outputHeight > 0 && (outputWidth != width || outputHeight != height)) {
        const ScreenRect r = CFrameTarget::fit(width, height, outputWidth, outputHeight);
        char place[160];
        std::snprintf(place, sizeof place, "scale=%d:%d:flags=bilinear,pad=%d:%d:%d:%d:black", r.width, r.height,
                      outputWidth, outputHeight, r.x, outputHeight - r.y - r.height);
        filter += (filter.empty() ? "" : ",") + std::string(place);
    }
    if (!filter.empty())
        args.insert(args.end(), {"-vf", filter.c_str()});
    args.insert(args.end(), {"-c:v", "libx264", "-preset", kPreset, "-crf", kQuality, "-threads", kEncoderThreads,
                             "-pix_fmt", "yuv420p", "-t", seconds, "-fflags", "+bitexact", "-movflags", "+faststart",
                             output.c_str(), nullptr});

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        abort();
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);  // the capture ignores it; ffmpeg gets the usual behaviour back
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawnp(&child, kEncoder, &actions, &attributes,
                                     const_cast<char *const *>(args.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeEnds[0]);
    input = pipeEnds[1];
    fcntl(input, F_SETPIPE_SZ, kPipeBytes);  // where refused, the default size only costs more wake-ups
    if (spawned != 0) {
        child = -1;
        error = spawned == ENOENT ? "ffmpeg not found on PATH; install the Debian package \"ffmpeg\""
                                  : std::string("cannot start ffmpeg: ") + std::strerror(spawned);
        abort();
        return false;
    }
    openEncoder = this;
    queue.assign(kQueuedFrames, std::vector<unsigned char>(frameBytes));
    first = queued = 0;
    closing = failed = false;
    writer = std::thread(&CVideoEncoder::writeQueued, this);
    return true;
}

bool CVideoEncoder::writeFrame(const unsigned char *rgb)
{
    return writeFrameWith([&](unsigned char *slot) { std::memcpy(slot, rgb, frameBytes); });
}

bool CVideoEncoder::writeFrameWith(const std::function<void(unsigned char *slot)> &fill)
{
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return queued < queue.size() || failed || !writer.joinable(); });
    if (failed || !writer.joinable()) {
        error = "ffmpeg failed (it stopped taking frames); nothing written to \"" + target + "\"";
        return false;
    }
    std::vector<unsigned char> &slot = queue[(first + queued) % queue.size()];
    guard.unlock();
    fill(slot.data());  // the slot is the caller's until counted as queued
    guard.lock();
    ++queued;
    changed.notify_all();
    return true;
}

void CVideoEncoder::writeQueued()
{
    // A gone ffmpeg makes the writes fail here rather than end the process with SIGPIPE.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    std::unique_lock<std::mutex> guard(lock);
    while (true) {
        changed.wait(guard, [this] { return queued > 0 || closing; });
        if (queued == 0)
            return;
        const unsigned char *frame = queue[first].data();
        guard.unlock();
        size_t done = 0;
        bool ok = true;
        while (ok && done < frameBytes) {
            const ssize_t written = ::write(input, frame + done, frameBytes - done);
            if (written < 0 && errno == EINTR)
                continue;
            ok = written > 0;
            if (ok)
                done += static_cast<size_t>(written);
        }
        guard.lock();
        if (!ok) {
            failed = true;
            changed.notify_all();
            return;
        }
        first = (first + 1) % queue.size();
        --queued;
        changed.notify_all();
    }
}

void CVideoEncoder::stopWriter()
{
    if (!writer.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(lock);
        closing = true;
    }
    changed.notify_all();
    writer.join();
}

bool CVideoEncoder::finish()
{
    stopWriter();
    if (failed && error.empty())
        error = "ffmpeg failed (it stopped taking frames); nothing written to \"" + target + "\"";
    if (input >= 0)
        ::close(input);
    input = -1;
    if (!reap()) {
        if (error.empty())
            error = "ffmpeg failed; nothing written to \"" + target + "\"";
        abort();
        return false;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot write \"" + target + "\": " + std::strerror(errno);
        abort();
        return false;
    }
    temporary.clear();
    if (openEncoder == this)
        openEncoder = nullptr;
    return true;
}

void CVideoEncoder::abortOpen()
{
    // The process ends without unwinding: ffmpeg and the temporary file go, the writer thread with it.
    CVideoEncoder *open = openEncoder;
    openEncoder = nullptr;
    if (!open)
        return;
    if (open->child > 0)
        kill(open->child, SIGTERM);
    if (!open->temporary.empty())
        std::remove(open->temporary.c_str());
}

void CVideoEncoder::abort()
{
    if (openEncoder == this)
        openEncoder = nullptr;
    if (child > 0)
        kill(child, SIGTERM);  // a write the writer thread is in fails now
    stopWriter();
    if (input >= 0)
        ::close(input);
    input = -1;
    reap();
    if (!temporary.empty())
        std::remove(temporary.c_str());
    temporary.clear();
}

bool CVideoEncoder::reap()
{
    if (child <= 0)
        return false;
    int status = 0;
    pid_t waited;
    do
        waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    child = -1;
    return waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
