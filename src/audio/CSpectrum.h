#pragma once

#include <fftw3.h>

// Magnitude spectrum of one Hann-windowed block; plan and buffers are made once, analyse never allocates.
class CSpectrum
{
public:
    static constexpr int kWindow = 1024;        // samples per block (23 ms at 44100 Hz)
    static constexpr int kBins = kWindow / 2;   // bin j is centred on j x 44100 / 1024 Hz

    CSpectrum();
    ~CSpectrum();
    CSpectrum(const CSpectrum &) = delete;
    CSpectrum &operator=(const CSpectrum &) = delete;

    // kWindow mono samples (full scale 1) -> kBins magnitudes, lowest frequency first;
    // a full-scale sine centred on a bin reads 1.0 there.
    void analyse(const float *samples, float *magnitudes);

private:
    float hann[kWindow];
    float *input;              // fftwf_malloc'd, kWindow
    fftwf_complex *output;     // fftwf_malloc'd, kBins + 1
    fftwf_plan plan;
};
