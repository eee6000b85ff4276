/*
 * Windows a block, transforms it with one FFTW plan and scales the result to amplitudes. The plan
 * is bound to the object's own buffers, which analyse overwrites, so calls on one object must not
 * overlap.
 */
#include "audio/CSpectrum.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// A Hann window sums to kWindow / 2, so a sine of amplitude A peaks at A x kWindow / 4.
constexpr float kMagnitudeScale = 4.0f / CSpectrum::kWindow;

}  // namespace

CSpectrum::CSpectrum()
    : input(static_cast<float *>(fftwf_malloc(sizeof(float) * kWindow))),
      output(static_cast<fftwf_complex *>(fftwf_malloc(sizeof(fftwf_complex) * (kBins + 1)))),
      plan(fftwf_plan_dft_r2c_1d(kWindow, input, output, FFTW_ESTIMATE))
{
    for (int i = 0; i < kWindow; ++i)
        hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * i / kWindow));
}

CSpectrum::~CSpectrum()
{
    fftwf_destroy_plan(plan);
    fftwf_free(output);
    fftwf_free(input);
}

void CSpectrum::analyse(const float *samples, float *magnitudes)
{
    for (int i = 0; i < kWindow; ++i)
        input[i] = samples[i] * hann[i];
    fftwf_execute(plan);
    // Stops short of output[kBins], the Nyquist bin. A full-scale sine peaks at 1024 / 4 = 256,
    // and 256 x 4 / 1024 gives 1.0.
    for (int j = 0; j < kBins; ++j)
        magnitudes[j] = kMagnitudeScale * std::sqrt(output[j][0] * output[j][0] + output[j][1] * output[j][1]);
}
