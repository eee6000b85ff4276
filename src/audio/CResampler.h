#pragma once

#include <cstdint>
#include <vector>

// Band-limited sample-rate converter (windowed sinc, one precomputed filter per output phase).
class CResampler
{
public:
    // Prepares the conversion from inRate to outRate, both in Hz.
    CResampler(int inRate, int outRate);

    // Output frames that inFrames input frames become: inFrames * outRate / inRate, rounded.
    int64_t outputFrames(int64_t inFrames) const;

    // Output frames whose every input frame lies among the first inFrames (of a longer input, still arriving).
    int64_t readyFrames(int64_t inFrames) const;

    // Converts interleaved frames of `channels` samples; out holds outputFrames(inFrames) frames.
    void process(const float *in, int64_t inFrames, int channels, float *out) const;
    // Output frames first to end - 1 of the same conversion into out (end - first frames); in holds inFrames frames,
    // all that have arrived. Frames below readyFrames(inFrames) come out as the whole input would give them.
    void processRange(const float *in, int64_t inFrames, int channels, int64_t first, int64_t end, float *out) const;

private:
    int64_t inStep;   // input rate / gcd
    int64_t outStep;  // output rate / gcd, also the number of phases
    std::vector<float> taps;  // outStep phases x kTaps coefficients
};
