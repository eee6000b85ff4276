#pragma once

#include <chrono>

#include "audio/CSoundBackend.h"

// No device: frames count as heard as wall time passes, from the moment the backend opened.
class CSilentBackend : public CSoundBackend
{
public:
    bool open(CTrackFeed *feed) override;
    int64_t heardFrame() override;
    void sync() override;
    double latencyMs() const override { return 0.0; }
    const char *name() const override { return "silent"; }
    bool isSilent() const override { return true; }

private:
    CTrackFeed *feed = nullptr;
    std::chrono::steady_clock::time_point opened;
};
