#include "audio/CResampler.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kHalfTaps = 16;               // input frames on each side of the output instant
constexpr int kTaps = 2 * kHalfTaps;
constexpr double kCutoff = 0.92;            // of the lower Nyquist frequency, leaves room for the window's roll-off
constexpr double kPi = 3.14159265358979323846;

double sinc(double x)
{
    return x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
}

// Blackman window over |x| < kHalfTaps.
double window(double x)
{
    const double u = (x + kHalfTaps) / (2.0 * kHalfTaps);
    if (u <= 0.0 || u >= 1.0)
        return 0.0;
    return 0.42 - 0.5 * std::cos(2.0 * kPi * u) + 0.08 * std::cos(4.0 * kPi * u);
}

}  // namespace

CResampler::CResampler(int inRate, int outRate)
{
    const int64_t g = std::gcd(inRate, outRate);
    inStep = inRate / g;
    outStep = outRate / g;
    const double scale = std::min(1.0, static_cast<double>(outRate) / inRate) * kCutoff;
    taps.resize(static_cast<size_t>(outStep) * kTaps);
    for (int64_t phase = 0; phase < outStep; ++phase) {
        // The output instant lies frac input frames after input frame base; tap k weighs frame base - kHalfTaps + 1 + k.
        const double frac = static_cast<double>(phase * inStep % outStep) / outStep;
        float *row = &taps[static_cast<size_t>(phase) * kTaps];
        double sum = 0.0;
        for (int k = 0; k < kTaps; ++k) {
            const double x = (k - kHalfTaps + 1) - frac;
            row[k] = static_cast<float>(scale * sinc(scale * x) * window(x));
            sum += row[k];
        }
        for (int k = 0; k < kTaps; ++k)
            row[k] = static_cast<float>(row[k] / sum);  // unity gain at DC
    }
}

int64_t CResampler::outputFrames(int64_t inFrames) const
{
    return (inFrames * outStep + inStep / 2) / inStep;
}

int64_t CResampler::readyFrames(int64_t inFrames) const
{
    // Output frame n reads input frames up to n * inStep / outStep + kHalfTaps.
    const int64_t lastBase = inFrames - 1 - kHalfTaps;
    if (lastBase < 0)
        return 0;
    return std::min(((lastBase + 1) * outStep + inStep - 1) / inStep, outputFrames(inFrames));
}

void CResampler::process(const float *in, int64_t inFrames, int channels, float *out) const
{
    processRange(in, inFrames, channels, 0, outputFrames(inFrames), out);
}

void CResampler::processRange(const float *in, int64_t inFrames, int channels, int64_t first, int64_t end,
                              float *out) const
{
    for (int64_t n = first; n < end; ++n) {
        const int64_t base = n * inStep / outStep;
        const float *row = &taps[static_cast<size_t>(n % outStep) * kTaps];
        for (int c = 0; c < channels; ++c) {
            float acc = 0.0f;
            for (int k = 0; k < kTaps; ++k) {
                const int64_t i = base - kHalfTaps + 1 + k;
                if (i >= 0 && i < inFrames)
                    acc += row[k] * in[i * channels + c];
            }
            out[(n - first) * channels + c] = acc;
        }
    }
}
