/*
 * Runs two delay lines crosswise: the mono sum of the input enters the left line only and each
 * line's echo feeds the other, so repeats come left after one delay and right after two.
 */
#include "CEcho.h"

#include <vector>

#include "CFilter.h"
#include "CStereoBuffer.h"

namespace {

constexpr float kToneHz = 3500.0f;   // repeats lose their top, as on tape
constexpr float kToneQ = 0.6f;

}  // namespace

CEcho::CEcho(double delay, float feedback) : delay(delay), feedback(feedback) {}

void CEcho::process(const CStereoBuffer &in, CStereoBuffer &out, float wet) const
{
    const size_t length = static_cast<size_t>(frameAt(delay));
    std::vector<float> lineL(length, 0.0f), lineR(length, 0.0f);
    CFilter toneL, toneR;
    toneL.set(kToneHz, kToneQ);
    toneR.set(kToneHz, kToneQ);
    size_t index = 0;
    for (size_t i = 0; i < in.left.size(); ++i) {
        // Reading a slot before overwriting it returns what went in exactly one line length
        // earlier.
        const float echoL = lineL[index];
        const float echoR = lineR[index];
        toneL.process(echoR * feedback + (in.left[i] + in.right[i]) * 0.5f);
        toneR.process(echoL * feedback);
        lineL[index] = toneL.low();
        lineR[index] = toneR.low();
        if (++index == length)
            index = 0;
        out.left[i] += echoL * wet;
        out.right[i] += echoR * wet;
    }
}
