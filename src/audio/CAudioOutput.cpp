#include "audio/CAudioOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/CDecodedTrack.h"

namespace {

constexpr int kDeviceFrames = 1024;      // frames per callback, 23 ms
constexpr int kDriverNameLength = 32;    // chars

int64_t ticksToFrames(Uint32 ms)
{
    return static_cast<int64_t>(ms) * kOutputRate / 1000;
}

// Runs fn with standard error sent to /dev/null: the device probe lets backend libraries print noise there.
template <typename Fn>
auto quietly(Fn fn)
{
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int sink = ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && sink >= 0)
        dup2(sink, STDERR_FILENO);
    auto result = fn();
    if (saved >= 0 && sink >= 0)
        dup2(saved, STDERR_FILENO);
    if (sink >= 0)
        close(sink);
    if (saved >= 0)
        close(saved);
    return result;
}

// Opens S16 stereo output with callback; false when the current driver has no device.
bool openDevice(void (*callback)(void *, Uint8 *, int), void *user)
{
    SDL_AudioSpec wanted;
    std::memset(&wanted, 0, sizeof wanted);
    wanted.freq = kOutputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kOutputChannels;
    wanted.samples = kDeviceFrames;
    wanted.callback = callback;
    wanted.userdata = user;
    // With no "obtained" format SDL converts to whatever the hardware wants.
    return SDL_OpenAudio(&wanted, nullptr) == 0;
}

}  // namespace

CAudioOutput::CAudioOutput()
    : open(false), silent(false), latencyFrames(0), chunkFrames(kDeviceFrames), track(nullptr), playing(false),
      writeFrame(0), chunkFrame(0), chunkTicks(0), anchorFrame(0), anchorTicks(0)
{
    char driver[kDriverNameLength] = "";
    open = quietly([&] {
        return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && SDL_AudioDriverName(driver, sizeof driver) &&
               openDevice(&CAudioOutput::callback, this);
    });
    if (!open) {
        const char *reason = SDL_GetError();
        std::fprintf(stderr, "zorv: no sound (%s); the music runs on a silent clock\n",
                     reason && *reason ? reason : "no audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_putenv(const_cast<char *>("SDL_AUDIODRIVER=dummy"));
        open = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && SDL_AudioDriverName(driver, sizeof driver) &&
               openDevice(&CAudioOutput::callback, this);
    }
    // The dummy driver paces its callback with truncated sleeps (0.3 % fast), so its clock is wall time.
    silent = !open || std::strcmp(driver, "dummy") == 0;
    const bool realDevice = open && !silent && std::strcmp(driver, "disk") != 0;
    latencyFrames = realDevice ? kDeviceFrames : 0;
    if (open)
        SDL_PauseAudio(0);
}

CAudioOutput::~CAudioOutput()
{
    if (open)
        SDL_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void CAudioOutput::setTrack(const CDecodedTrack *newTrack)
{
    SDL_LockAudio();
    track = newTrack;
    SDL_UnlockAudio();
}

void CAudioOutput::start(int64_t frame)
{
    SDL_LockAudio();
    playing = true;
    writeFrame = chunkFrame = anchorFrame = std::max<int64_t>(frame, 0);
    chunkTicks = anchorTicks = SDL_GetTicks();
    SDL_UnlockAudio();
}

void CAudioOutput::stop()
{
    SDL_LockAudio();
    writeFrame = heardFrameLocked();
    playing = false;
    SDL_UnlockAudio();
}

void CAudioOutput::seek(int64_t frame)
{
    SDL_LockAudio();
    writeFrame = chunkFrame = anchorFrame = std::max<int64_t>(frame, 0);
    chunkTicks = anchorTicks = SDL_GetTicks();
    SDL_UnlockAudio();
}

int64_t CAudioOutput::getHeardFrame()
{
    SDL_LockAudio();
    const int64_t frame = heardFrameLocked();
    SDL_UnlockAudio();
    return frame;
}

void CAudioOutput::copyHeard(float *mono, int count)
{
    SDL_LockAudio();
    if (track && playing)
        track->mixMono(heardFrameLocked(), count, mono);
    else
        std::fill(mono, mono + count, 0.0f);
    SDL_UnlockAudio();
}

void CAudioOutput::callback(void *self, Uint8 *stream, int length)
{
    static_cast<CAudioOutput *>(self)->mix(reinterpret_cast<int16_t *>(stream),
                                           length / static_cast<int>(kOutputChannels * sizeof(int16_t)));
}

void CAudioOutput::mix(int16_t *out, int frames)
{
    chunkFrames = frames;
    chunkFrame = writeFrame;
    chunkTicks = SDL_GetTicks();
    const int64_t available = track && playing ? track->getFrameCount() : 0;
    const int64_t from = std::min(writeFrame, available);
    const int copied = static_cast<int>(std::min<int64_t>(available - from, frames));
    if (copied > 0)
        std::memcpy(out, track->getSamples() + 2 * from, sizeof(int16_t) * kOutputChannels * copied);
    std::memset(out + kOutputChannels * copied, 0, sizeof(int16_t) * kOutputChannels * (frames - copied));
    if (playing)
        writeFrame += frames;
}

int64_t CAudioOutput::heardFrameLocked() const
{
    if (!playing)
        return writeFrame;
    const Uint32 now = SDL_GetTicks();
    if (silent)
        return anchorFrame + ticksToFrames(now - anchorTicks);
    // The chunk handed over last is being heard latencyFrames later; within it, wall time says how far.
    const int64_t chunkMs = static_cast<int64_t>(chunkFrames) * 1000 / kOutputRate;
    const int64_t into = std::min<int64_t>(now - chunkTicks, chunkMs);
    // Until the first chunk after a start or seek has come through, the listener is still at its first frame.
    return std::max(chunkFrame + into * kOutputRate / 1000 - latencyFrames, anchorFrame);
}
