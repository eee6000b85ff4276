#pragma once

#include <cstdint>
#include <vector>

class CStereoBuffer;

// Look-ahead limiter on the true (inter-sample) peak: one gain for both channels that falls smoothly
// over the look-ahead before a peak and recovers over the release, so nothing is clipped.
class CLimiter
{
public:
    // lookAhead and release (time constant of the recovery) in seconds.
    CLimiter(double lookAhead, double release);

    // Limits the whole signal in place so that its true peak stays at or under ceiling (full scale 1,
    // one value per frame).
    void process(CStereoBuffer &pcm, const std::vector<float> &ceiling) const;

    // Lowest of values over [i - before, i + after] for every i.
    static std::vector<float> lowestAround(const std::vector<float> &values, int64_t before, int64_t after);

private:
    // Gain each frame needs on its own to stay at or under its ceiling (1 where it does, 0 nowhere).
    static std::vector<float> neededGain(const CStereoBuffer &pcm, const std::vector<float> &ceiling, bool *any);
    // Smooths needed into the applied gain, never above needed anywhere.
    std::vector<float> smoothGain(const std::vector<float> &needed) const;

    int64_t lookAhead;   // frames, even
    double release;      // s
};
