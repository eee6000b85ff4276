#pragma once

#include <cstddef>
#include <vector>

class CStereoBuffer;

// A small room: parallel damped combs and series all-passes per channel.
class CReverb
{
public:
    // feedback of the combs (tail length), damping 0 (bright) to 1 (dark).
    CReverb(float feedback, float damping);

    // Adds the reverberated input, scaled by wet, onto out (same length).
    void process(const CStereoBuffer &in, CStereoBuffer &out, float wet);

private:
    struct Line {
        std::vector<float> data;
        size_t index = 0;
        float store = 0.0f;  // comb's damping state
    };
    float comb(Line &line, float in);
    static float allPass(Line &line, float in);

    float feedback;
    float damping;
    std::vector<Line> combs[2];
    std::vector<Line> allPasses[2];
};
