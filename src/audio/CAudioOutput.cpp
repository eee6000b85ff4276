#include "audio/CAudioOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/CAlsaBackend.h"
#include "audio/CDecodedTrack.h"
#include "audio/CPulseBackend.h"
#include "audio/CSilentBackend.h"

namespace {

constexpr double kMsPerFrame = 1000.0 / kOutputRate;

// The first backend that opens: the one ZORV_SOUND names, else the sound server, then ALSA; the silent clock last.
std::unique_ptr<CSoundBackend> openBackend(CTrackFeed *feed)
{
    const char *wanted = std::getenv("ZORV_SOUND");
    const bool any = !wanted || !*wanted;
    if (any || std::strcmp(wanted, "pulse") == 0) {
        std::unique_ptr<CSoundBackend> pulse(new CPulseBackend());
        if (pulse->open(feed))
            return pulse;
    }
    if (any || std::strcmp(wanted, "alsa") == 0) {
        std::unique_ptr<CSoundBackend> alsa(new CAlsaBackend());
        if (alsa->open(feed))
            return alsa;
    }
    if (any || std::strcmp(wanted, "silent") != 0)
        std::fprintf(stderr, "zorv: no sound (%s); the music runs on a silent clock\n",
                     any ? "no sound server or ALSA device answered" : "the ZORV_SOUND device did not open");
    std::unique_ptr<CSoundBackend> silent(new CSilentBackend());
    silent->open(feed);
    return silent;
}

}  // namespace

CAudioOutput::CAudioOutput() : track(nullptr), backend(openBackend(&feed))
{
}

CAudioOutput::~CAudioOutput() = default;

void CAudioOutput::setTrack(const CDecodedTrack *newTrack)
{
    track = newTrack;
    feed.setTrack(newTrack);
}

void CAudioOutput::start(int64_t frame)
{
    backend->sync();
    feed.start(frame);
}

void CAudioOutput::stop()
{
    backend->sync();
    feed.stop();
}

void CAudioOutput::seek(int64_t frame)
{
    backend->sync();
    feed.seek(frame);
}

int64_t CAudioOutput::getHeardFrame()
{
    backend->sync();
    return feed.trackFrameAt(backend->heardFrame());
}

void CAudioOutput::copyHeard(float *mono, int count)
{
    backend->sync();
    const int64_t heard = backend->heardFrame();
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
    backend->sync();
    const int64_t heardDevice = backend->heardFrame();
    Clock clock;
    clock.generation = feed.getGeneration();
    clock.startMs = static_cast<double>(feed.getSegmentTrackFrame()) * kMsPerFrame;
    const int64_t position = feed.scheduledFrameAt(heardDevice);
    clock.positionMs = static_cast<double>(position) * kMsPerFrame;
    const bool ended = !track || (track->isDecoded() && position >= track->getFrameCount());
    clock.heard = !backend->isSilent() && feed.isPlaying() && !ended;
    return clock;
}

bool CAudioOutput::isSilent() const
{
    return backend->isSilent();
}

const char *CAudioOutput::getPathName() const
{
    return backend->name();
}

double CAudioOutput::getLatencyMs() const
{
    return backend->latencyMs();
}
