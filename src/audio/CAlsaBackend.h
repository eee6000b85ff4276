#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "audio/CSoundBackend.h"

struct _snd_pcm;

// ALSA's default device, written by a thread of its own. The heard position is what has been written less the
// device's own delay report (snd_pcm_delay), taken fresh at every query. An underrun or a suspend is recovered
// from; an error that recovery cannot mend (an unplugged device, a server gone) ends the thread and the device is
// lost.
class CAlsaBackend : public CSoundBackend
{
public:
    static constexpr int kPeriodFrames = 512;   // frames per write
    static constexpr int kBufferFrames = 2048;  // frames the device holds ahead of the listener, 46 ms

    CAlsaBackend() = default;
    ~CAlsaBackend() override;
    CAlsaBackend(const CAlsaBackend &) = delete;
    CAlsaBackend &operator=(const CAlsaBackend &) = delete;

    bool open(CTrackFeed *feed) override;
    int64_t heardFrame() override;
    double latencyMs() const override;
    const char *name() const override { return "ALSA"; }
    bool isLost() const override { return lost.load(); }

private:
    void run();
    // Recovers from error (device lock held); false, with the device lost, when it cannot.
    bool recover(int error);

    _snd_pcm *pcm = nullptr;
    CTrackFeed *feed = nullptr;
    std::thread writer;
    std::atomic<bool> stopping{false};
    std::atomic<bool> lost{false};
    mutable std::mutex device;      // snd_pcm calls from the writer and the queries
    int64_t written = 0;            // device frames handed to ALSA, under device
    std::atomic<int64_t> delay{0};  // frames, the last report
    int64_t lastHeard = 0;
    int16_t period[kPeriodFrames * 2];
};
