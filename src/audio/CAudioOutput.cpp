#include "audio/CAudioOutput.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/CAlsaBackend.h"
#include "audio/CDecodedTrack.h"
#include "audio/CPulseBackend.h"
#include "audio/CReconnector.h"
#include "audio/CSilentBackend.h"

namespace {

constexpr double kMsPerFrame = 1000.0 / kOutputRate;

double steadyMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The backend named "pulse" or "ALSA", open on feed; nullptr when it does not open.
std::unique_ptr<CSoundBackend> openNamed(const char *name, CTrackFeed *feed)
{
    std::unique_ptr<CSoundBackend> backend;
    if (std::strcmp(name, "pulse") == 0)
        backend.reset(new CPulseBackend());
    else
        backend.reset(new CAlsaBackend());
    if (!backend->open(feed))
        backend.reset();
    return backend;
}

// The first backend that opens: the one ZORV_SOUND names, else the sound server, then ALSA; the silent clock last.
// lookFor: where the silent clock is taken, the backend to go on looking for; nullptr otherwise, and when
// ZORV_SOUND asked for silence or named no backend.
std::unique_ptr<CSoundBackend> openBackend(CTrackFeed *feed, const char **lookFor)
{
    const char *wanted = std::getenv("ZORV_SOUND");
    const bool any = !wanted || !*wanted;
    const bool pulse = any || std::strcmp(wanted, "pulse") == 0, alsa = any || std::strcmp(wanted, "alsa") == 0;
    *lookFor = nullptr;
    if (pulse) {
        if (std::unique_ptr<CSoundBackend> opened = openNamed("pulse", feed))
            return opened;
    }
    if (alsa) {
        if (std::unique_ptr<CSoundBackend> opened = openNamed("ALSA", feed))
            return opened;
    }
    *lookFor = pulse ? "pulse" : alsa ? "ALSA" : nullptr;
    if (*lookFor)
        std::fprintf(stderr, "zorv: no sound (%s); the music runs on a silent clock and looks for %s every second\n",
                     any ? "no sound server or ALSA device answered" : "the ZORV_SOUND device did not open",
                     pulse ? "the sound server" : "the ALSA device");
    else if (std::strcmp(wanted, "silent") != 0)
        std::fprintf(stderr, "zorv: no sound (the ZORV_SOUND device did not open); the music runs on a silent clock\n");
    std::unique_ptr<CSoundBackend> silent(new CSilentBackend());
    silent->open(feed);
    return silent;
}

}  // namespace

CAudioOutput::CAudioOutput() : track(nullptr), path(nullptr), advancedMs(steadyMs())
{
    const char *lookFor = nullptr;
    backend = openBackend(&feed, &lookFor);
    path = backend->name();
    if (!backend->isSilent() || lookFor)
        reconnector.reset(new CReconnector(&openNamed, &feed));
    if (lookFor) {
        // Zeros until the found device is in step: it starts sounding before the frame loop takes it over.
        feed.mute();
        state = State::Searching;
        everHeard = false;
        reconnector->lookFor(lookFor);
    }
}

CAudioOutput::~CAudioOutput() = default;

void CAudioOutput::setTrack(const CDecodedTrack *newTrack)
{
    track = newTrack;
    feed.setTrack(newTrack);
}

void CAudioOutput::start(int64_t frame)
{
    if (backend)
        backend->sync();
    feed.start(frame);
}

void CAudioOutput::stop()
{
    if (backend)
        backend->sync();
    feed.stop();
}

void CAudioOutput::seek(int64_t frame)
{
    if (backend)
        backend->sync();
    feed.seek(frame);
}

void CAudioOutput::setTimelineFrame(int64_t frame)
{
    timelineFrame = frame;
    timelineKnown = true;
}

void CAudioOutput::fault(State newState)
{
    feed.mute();
    state = newState;
    faultDevice = lastDevice;
}

int64_t CAudioOutput::heardDevice()
{
    if (!reconnector) {
        backend->sync();
        return backend->heardFrame();
    }
    const double now = steadyMs();
    if (state == State::Searching) {
        std::unique_ptr<CSoundBackend> found = reconnector->takeReconnected();
        if (!found) {
            backend->sync();
            return backend->heardFrame();
        }
        backend = std::move(found);
        path = backend->name();
        state = State::Waiting;
        lastDevice = faultDevice = backend->heardFrame();
        advancedMs = now;
    }
    if (state == State::Lost) {
        backend = reconnector->takeReconnected();
        if (!backend)
            return lastDevice;
        state = State::Waiting;  // heard once its position moves on, as a stall that ends
        lastDevice = faultDevice = backend->heardFrame();
        advancedMs = now;
    }
    if (backend->isLost()) {
        fault(State::Lost);
        reconnector->report(CReconnector::Event::Lost, path, 0.0);
        reconnector->reconnect(std::move(backend));
        return lastDevice;
    }
    const int64_t device = backend->heardFrame();
    if (device > lastDevice) {
        lastDevice = device;
        advancedMs = now;
        // A device just woken may report a few frames and stand again: back once a stretch has been heard.
        if (state != State::Heard && device - faultDevice >= int64_t{kAgainMs} * kOutputRate / 1000) {
            // In step as after a seek: the timeline's place (the feed's own before the timeline has one).
            const int64_t at = timelineKnown ? timelineFrame : feed.scheduledFrameAt(feed.getWritten());
            feed.resume(at);
            const CReconnector::Event event = state == State::Stalled ? CReconnector::Event::Resumed
                                              : everHeard             ? CReconnector::Event::Back
                                                                      : CReconnector::Event::Found;
            reconnector->report(event, path, static_cast<double>(std::max<int64_t>(at, 0)) * kMsPerFrame);
            state = State::Heard;
            everHeard = true;
        }
    } else if (state == State::Heard && now - advancedMs > kStallMs) {
        fault(State::Stalled);
        reconnector->report(CReconnector::Event::Stalled, path, 0.0);
    }
    return device;
}

int64_t CAudioOutput::getHeardFrame()
{
    return feed.trackFrameAt(heardDevice());
}

void CAudioOutput::copyHeard(float *mono, int count)
{
    const int64_t heard = heardDevice();
    if (state != State::Heard && state != State::Searching) {
        // Nothing is heard while the sound is lost or stalled: the spectrum is the track's at the timeline.
        if (track && feed.isPlaying())
            track->mixMono(timelineFrame, count, mono);
        else
            std::fill(mono, mono + count, 0.0f);
        return;
    }
    if (!backend->isSilent()) {
        feed.mixHeard(heard, count, mono);
        return;
    }
    // Nothing sounds on the silent clock: the spectrum is the track's just before its position, or silence.
    if (track && feed.isPlaying())
        track->mixMono(feed.trackFrameAt(heard), count, mono);
    else
        std::fill(mono, mono + count, 0.0f);
}

CAudioOutput::Clock CAudioOutput::getClock()
{
    const int64_t heardDevice = this->heardDevice();
    Clock clock;
    clock.generation = feed.getGeneration();
    clock.startMs = static_cast<double>(feed.getSegmentTrackFrame()) * kMsPerFrame;
    const int64_t position = feed.scheduledFrameAt(heardDevice);
    clock.positionMs = static_cast<double>(position) * kMsPerFrame;
    const bool ended = !track || (track->isDecoded() && position >= track->getFrameCount());
    clock.heard = state == State::Heard && !backend->isSilent() && feed.isPlaying() && !ended;
    return clock;
}

bool CAudioOutput::isSilent() const
{
    return backend && backend->isSilent();
}

const char *CAudioOutput::getPathName() const
{
    return path;
}

double CAudioOutput::getLatencyMs() const
{
    return backend ? backend->latencyMs() : 0.0;
}
