#pragma once

#include <cstdint>
#include <vector>

// Reconstructs a signal between its samples, as a converter would play it: 4x windowed-sinc
// interpolation, so inter-sample peaks can be measured.
class COversampler
{
public:
    static constexpr int kFactor = 4;      // points per input sample
    static constexpr int kHalfTaps = 16;   // input samples used on each side of a point

    COversampler();

    // For every frame of samples (frames long, zeros outside), the highest magnitude of the reconstructed
    // signal on [frame, frame + 1): the sample itself and the kFactor - 1 points after it; raises peak to it.
    void raisePeaks(const float *samples, int64_t frames, float *peak) const;

private:
    // Taps of phase p (1 to kFactor - 1): the weight of sample frame + 1 - kHalfTaps + k for point p / kFactor.
    std::vector<float> taps[kFactor];
};
