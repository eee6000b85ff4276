#include "audio/CAlsaBackend.h"

#include <alsa/asoundlib.h>

#include <algorithm>

#include "audio/CDecodedTrack.h"
#include "audio/CTrackFeed.h"

namespace {

constexpr int kWaitMs = 100;           // longest wait for room before the stop flag is looked at again
constexpr unsigned kLatencyUs = 46440; // kBufferFrames at 44100 Hz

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
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        pcm = nullptr;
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

void CAlsaBackend::run()
{
    while (!stopping) {
        const int ready = snd_pcm_wait(pcm, kWaitMs);
        if (ready == 0)
            continue;
        std::lock_guard<std::mutex> guard(device);
        if (ready < 0) {
            snd_pcm_recover(pcm, ready, 1);  // an underrun: the device starts again with what comes next
            continue;
        }
        feed->render(period, kPeriodFrames);
        // Every frame the feed counted reaches the device, so both count the same frames.
        int offset = 0;
        while (offset < kPeriodFrames && !stopping) {
            const snd_pcm_sframes_t done = snd_pcm_writei(pcm, period + 2 * offset, kPeriodFrames - offset);
            if (done < 0) {
                if (snd_pcm_recover(pcm, static_cast<int>(done), 1) < 0)
                    snd_pcm_prepare(pcm);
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
