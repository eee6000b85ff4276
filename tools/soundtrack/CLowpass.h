#pragma once

#include <vector>

class CStereoBuffer;

// Linear-phase low-pass (Blackman-windowed sinc), applied to a whole signal offline, without delay.
class CLowpass
{
public:
    // cutoff in Hz: where the response is half (-6 dB).
    explicit CLowpass(double cutoff);

    void process(CStereoBuffer &pcm) const;

private:
    std::vector<float> taps;  // symmetric, odd count
};
