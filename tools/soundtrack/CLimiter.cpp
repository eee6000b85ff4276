#include "CLimiter.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "COversampler.h"
#include "CStereoBuffer.h"

namespace {

constexpr int kMaxPasses = 4;          // a smooth gain moves inter-sample peaks a little: check and limit again
constexpr float kAim = 0.999f;         // of the ceiling, aimed at so that those moves rarely cross it

// Sliding-window means of width w ending at each frame (frames before the first repeat it).
std::vector<float> boxMean(const std::vector<float> &in, int64_t w)
{
    std::vector<float> out(in.size());
    double sum = static_cast<double>(w) * in[0];
    for (size_t i = 0; i < in.size(); ++i) {
        sum += in[i] - (i >= static_cast<size_t>(w) ? in[i - static_cast<size_t>(w)] : in[0]);
        out[i] = static_cast<float>(sum / static_cast<double>(w));
    }
    return out;
}

}  // namespace

CLimiter::CLimiter(double lookAhead, double release)
    : lookAhead(std::max<int64_t>(2, frameAt(lookAhead) / 2 * 2)), release(release)
{
}

std::vector<float> CLimiter::lowestAround(const std::vector<float> &values, int64_t before, int64_t after)
{
    const int64_t n = static_cast<int64_t>(values.size());
    std::vector<float> out(values.size());
    std::deque<int64_t> window;  // indices whose values rise from front to back
    int64_t next = 0;            // first index not yet in the window
    for (int64_t i = 0; i < n; ++i) {
        for (; next < n && next <= i + after; ++next) {
            while (!window.empty() && values[static_cast<size_t>(window.back())] >= values[static_cast<size_t>(next)])
                window.pop_back();
            window.push_back(next);
        }
        while (window.front() < i - before)
            window.pop_front();
        out[static_cast<size_t>(i)] = values[static_cast<size_t>(window.front())];
    }
    return out;
}

std::vector<float> CLimiter::neededGain(const CStereoBuffer &pcm, const std::vector<float> &ceiling, bool *any)
{
    static const COversampler oversampler;
    const size_t frames = static_cast<size_t>(pcm.frames());
    std::vector<float> peak(frames, 0.0f);
    oversampler.raisePeaks(pcm.left.data(), pcm.frames(), peak.data());
    oversampler.raisePeaks(pcm.right.data(), pcm.frames(), peak.data());
    std::vector<float> needed(frames, 1.0f);
    *any = false;
    for (size_t i = 0; i < frames; ++i) {
        if (peak[i] > ceiling[i]) {
            // The points after frame i lie between it and the next frame: both carry them.
            const float g = kAim * ceiling[i] / peak[i];
            needed[i] = std::min(needed[i], g);
            if (i + 1 < frames)
                needed[i + 1] = g;
            *any = true;
        }
    }
    return needed;
}

std::vector<float> CLimiter::smoothGain(const std::vector<float> &needed) const
{
    // Hold: the lowest need from here over the look-ahead.
    std::vector<float> held = lowestAround(needed, 0, lookAhead - 1);
    // Release: falls at once, recovers exponentially towards unity.
    const float recover = static_cast<float>(std::exp(-1.0 / (release * kSampleRate)));
    float g = 1.0f;
    for (float &h : held) {
        g = std::min(h, 1.0f - (1.0f - g) * recover);
        h = g;
    }
    // Two means half the look-ahead wide: an S-shaped fall over the look-ahead, each frame's gain an average
    // of held values that all lie at or under its own need.
    return boxMean(boxMean(held, lookAhead / 2), lookAhead / 2 + 1);
}

void CLimiter::process(CStereoBuffer &pcm, const std::vector<float> &ceiling) const
{
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool any = false;
        const std::vector<float> needed = neededGain(pcm, ceiling, &any);
        if (!any)
            return;
        const std::vector<float> gain = smoothGain(needed);
        for (size_t i = 0; i < gain.size(); ++i) {
            pcm.left[i] *= gain[i];
            pcm.right[i] *= gain[i];
        }
    }
}
