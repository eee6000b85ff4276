#include "audio/CAlsaBackend.h"

#include <alsa/asoundlib.h>

#include <algorithm>

#include "audio/CDecodedTrack.h"
#include "audio/CTrackFeed.h"

namespace {

constexpr int kWaitMs = 100;           // longest wait for room before the stop flag is looked at again
constexpr unsigned kLatencyUs = 46440; // kBufferFrames at 44100 Hz

// ALSA's own messages (a missing device, a plug-in whose server is not running) would reach stderr while the
// backends are tried; the one line about the silent clock says what matters.
void quiet(const char *, int, const char *, int, const char *, ...)
{
}

}  // namespace

CAlsaBackend::~CAlsaBackend()
{
    stopping = true;
    if (writer.joinable())
        writer.join();
    if (pcm)
        snd_pcm_close(pcm);
}

bool CAlsaBackend::open(CTrackFeed *newFeed)
{
    feed = newFeed;
    written = lastHeard = feed->getWritten();
    snd_lib_error_set_handler(&quiet);
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        pcm = nullptr;
        // What "default" means is settled once, when the configuration loads (the sound server's plug-in only if
        // its server runs then): the next attempt loads it afresh. No other device of ours is open meanwhile.
        snd_config_update_free_global();
        return false;
    }
    // Soft resampling on: whatever rate the device has, the frames are counted at ours.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, kOutputChannels, kOutputRate,
                           1, kLatencyUs) < 0) {
        snd_pcm_close(pcm);
        pcm = nullptr;
        return false;
    }
    writer = std::thread(&CAlsaBackend::run, this);
    return true;
}

bool CAlsaBackend::recover(int error)
{
    // An underrun (-EPIPE), a suspend (-ESTRPIPE) or a signal: the device starts again with what comes next.
    if (snd_pcm_recover(pcm, error, 1) == 0)
        return true;
    lost = true;  // -ENODEV, -EIO, -EBADFD: only a device opened anew can sound again
    return false;
}

void CAlsaBackend::run()
{
    while (!stopping) {
        const int ready = snd_pcm_wait(pcm, kWaitMs);
        if (ready == 0)
            continue;
        std::lock_guard<std::mutex> guard(device);
        if (ready < 0) {
            if (!recover(ready))
                return;
            continue;
        }
        // Only what fits now, so the lock is never held through a blocking write.
        const snd_pcm_sframes_t room = snd_pcm_avail_update(pcm);
        if (room < 0) {
            if (!recover(static_cast<int>(room)))
                return;
            continue;
        }
        const int frames = static_cast<int>(std::min<snd_pcm_sframes_t>(room, kPeriodFrames));
        if (frames == 0)
            continue;
        // The silent clock may still have moved the feed on while this device opened: count from where it stands.
        written = feed->render(period, frames);
        // Every frame the feed counted reaches the device, so both count the same frames.
        int offset = 0;
        while (offset < frames && !stopping) {
            const snd_pcm_sframes_t done = snd_pcm_writei(pcm, period + 2 * offset, frames - offset);
            if (done < 0) {
                if (!recover(static_cast<int>(done)))
                    return;
                continue;
            }
            offset += static_cast<int>(done);
            written += done;
        }
    }
}

int64_t CAlsaBackend::heardFrame()
{
    std::lock_guard<std::mutex> guard(device);
    if (lost)
        return lastHeard;
    snd_pcm_sframes_t frames = 0;
    if (snd_pcm_delay(pcm, &frames) < 0)
        frames = delay.load();  // in an underrun: nothing new is heard until the writer recovers
    delay = frames;
    lastHeard = std::max(lastHeard, written - std::max<snd_pcm_sframes_t>(frames, 0));
    return lastHeard;
}

double CAlsaBackend::latencyMs() const
{
    return static_cast<double>(delay.load()) * 1000.0 / kOutputRate;
}
