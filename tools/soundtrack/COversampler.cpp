#include "COversampler.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kKaiserBeta = 8.0;  // window shape: sidelobes near -80 dB

// Zeroth-order modified Bessel function of the first kind, by its series.
double besselI0(double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

COversampler::COversampler()
{
    for (int p = 1; p < kFactor; ++p) {
        taps[p].resize(2 * kHalfTaps);
        double sum = 0.0;
        for (int k = 0; k < 2 * kHalfTaps; ++k) {
            // Distance in samples from the point to this tap's sample.
            const double t = static_cast<double>(p) / kFactor - (k + 1 - kHalfTaps);
            const double sinc = std::sin(kPi * t) / (kPi * t);
            const double r = t / kHalfTaps;
            const double window = besselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / besselI0(kKaiserBeta);
            taps[p][k] = static_cast<float>(sinc * window);
            sum += sinc * window;
        }
        // Unity gain at DC for every phase.
        for (float &tap : taps[p])
            tap = static_cast<float>(tap / sum);
    }
}

void COversampler::raisePeaks(const float *samples, int64_t frames, float *peak) const
{
    constexpr int64_t kBlock = 4096;  // frames per pass over the taps, kept in cache
    constexpr int kTaps = 2 * kHalfTaps;
    std::vector<float> padded(static_cast<size_t>(frames + kTaps), 0.0f);
    std::copy(samples, samples + frames, padded.begin() + (kHalfTaps - 1));
    std::vector<float> point(kBlock);
    for (int64_t begin = 0; begin < frames; begin += kBlock) {
        const int64_t n = std::min(kBlock, frames - begin);
        for (int64_t j = 0; j < n; ++j)
            peak[begin + j] = std::max(peak[begin + j], std::fabs(samples[begin + j]));
        for (int p = 1; p < kFactor; ++p) {
            // Tap by tap over the block, so the inner loop runs over independent frames.
            std::fill(point.begin(), point.begin() + n, 0.0f);
            for (int k = 0; k < kTaps; ++k) {
                const float w = taps[p][static_cast<size_t>(k)];
                const float *x = padded.data() + begin + k;
                for (int64_t j = 0; j < n; ++j)
                    point[static_cast<size_t>(j)] += w * x[j];
            }
            for (int64_t j = 0; j < n; ++j)
                peak[begin + j] = std::max(peak[begin + j], std::fabs(point[static_cast<size_t>(j)]));
        }
    }
}
