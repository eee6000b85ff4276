/*
 * Adds a reverb tail to a stereo signal, each channel on its own. A sample is scaled down and sent
 * through the combs in parallel, and their sum passes through the all-passes one after another.
 * The delay lines keep their contents between process() calls, so a second call continues the
 * first one's tail.
 */
#include "CReverb.h"

#include "CStereoBuffer.h"

namespace {

constexpr int kCombLengths[] = {1116, 1188, 1277, 1356, 1422, 1491};  // frames
constexpr int kAllPassLengths[] = {556, 441, 341};                     // frames
constexpr int kStereoSpread = 23;                                      // frames added on the right
constexpr float kAllPassGain = 0.5f;
constexpr float kInputGain = 0.12f;  // keeps the sum of the combs near unity

}  // namespace

CReverb::CReverb(float feedback, float damping) : feedback(feedback), damping(damping)
{
    for (int c = 0; c < 2; ++c) {
        for (int length : kCombLengths) {
            Line line;
            // The right lines are 23 frames longer, 1139 against 1116 for the first comb, so the
            // two tails differ.
            line.data.assign(static_cast<size_t>(length + c * kStereoSpread), 0.0f);
            combs[c].push_back(line);
        }
        for (int length : kAllPassLengths) {
            Line line;
            line.data.assign(static_cast<size_t>(length + c * kStereoSpread), 0.0f);
            allPasses[c].push_back(line);
        }
    }
}

float CReverb::comb(Line &line, float in)
{
    const float out = line.data[line.index];
    // One-pole low-pass inside the loop: with damping above 0, each trip round loses more treble.
    // feedback must stay below 1 or the tail grows.
    line.store = out * (1.0f - damping) + line.store * damping;
    line.data[line.index] = in + line.store * feedback;
    if (++line.index == line.data.size())
        line.index = 0;
    return out;
}

float CReverb::allPass(Line &line, float in)
{
    const float delayed = line.data[line.index];
    line.data[line.index] = in + delayed * kAllPassGain;
    if (++line.index == line.data.size())
        line.index = 0;
    // A lone 1 gives -1 at once, 1 after one line length, then 0.5, 0.25 and so on.
    return delayed - in;
}

void CReverb::process(const CStereoBuffer &in, CStereoBuffer &out, float wet)
{
    const std::vector<float> *inputs[2] = {&in.left, &in.right};
    std::vector<float> *outputs[2] = {&out.left, &out.right};
    for (int c = 0; c < 2; ++c) {
        const std::vector<float> &src = *inputs[c];
        std::vector<float> &dst = *outputs[c];
        for (size_t i = 0; i < src.size(); ++i) {
            const float x = src[i] * kInputGain;
            float sum = 0.0f;
            for (Line &line : combs[c])
                sum += comb(line, x);
            for (Line &line : allPasses[c])
                sum = allPass(line, sum);
            dst[i] += sum * wet;
        }
    }
}
