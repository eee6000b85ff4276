#include "CLowpass.h"

#include <algorithm>
#include <cmath>

#include "CStereoBuffer.h"

namespace {

constexpr int kHalfTaps = 64;  // samples each side: a transition about 1.9 kHz wide
constexpr int64_t kBlock = 4096;  // frames per pass over the taps, kept in cache
constexpr double kPi = 3.141592653589793;

void filter(const std::vector<float> &taps, std::vector<float> &samples)
{
    const int64_t frames = static_cast<int64_t>(samples.size());
    const int64_t count = static_cast<int64_t>(taps.size());
    std::vector<float> padded(static_cast<size_t>(frames + count), 0.0f);
    std::copy(samples.begin(), samples.end(), padded.begin() + kHalfTaps);
    for (int64_t begin = 0; begin < frames; begin += kBlock) {
        const int64_t n = std::min(kBlock, frames - begin);
        float *out = samples.data() + begin;
        std::fill(out, out + n, 0.0f);
        // Tap by tap, so the inner loop runs over independent frames.
        for (int64_t k = 0; k < count; ++k) {
            const float w = taps[static_cast<size_t>(k)];
            const float *x = padded.data() + begin + k;
            for (int64_t j = 0; j < n; ++j)
                out[j] += w * x[j];
        }
    }
}

}  // namespace

CLowpass::CLowpass(double cutoff) : taps(2 * kHalfTaps + 1)
{
    const double fc = cutoff / kSampleRate;  // cycles per sample
    double sum = 0.0;
    for (int k = -kHalfTaps; k <= kHalfTaps; ++k) {
        const double sinc = k == 0 ? 2.0 * fc : std::sin(2.0 * kPi * fc * k) / (kPi * k);
        const double r = static_cast<double>(k) / (kHalfTaps + 1);
        const double window = 0.42 + 0.5 * std::cos(kPi * r) + 0.08 * std::cos(2.0 * kPi * r);
        taps[static_cast<size_t>(k + kHalfTaps)] = static_cast<float>(sinc * window);
        sum += sinc * window;
    }
    // Unity gain at DC.
    for (float &tap : taps)
        tap = static_cast<float>(tap / sum);
}

void CLowpass::process(CStereoBuffer &pcm) const
{
    filter(taps, pcm.left);
    filter(taps, pcm.right);
}
