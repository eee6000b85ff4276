#pragma once

// State-variable filter (trapezoidal integration): low, band and high pass from one state.
class CFilter
{
public:
    CFilter();

    // Cutoff in Hz (clamped below Nyquist) and resonance q (0.5 flat, higher rings).
    void set(float hz, float q);
    // Filters one sample; afterwards low(), band() and high() hold the three responses.
    void process(float in);

    float low() const { return lowOut; }
    float band() const { return bandOut; }
    float high() const { return highOut; }

private:
    float a1, a2, a3, k;   // coefficients of the current setting
    float ic1, ic2;        // integrator states
    float lowOut, bandOut, highOut;
};
