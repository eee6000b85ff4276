/*
 * Folds the buses into one stereo signal, in place. The reverb and echo returns are added to music
 * first, then a loop over the frames ducks music, adds it to dry and applies the closing fade.
 * Since music and dry are overwritten, a second mixdown would add everything again.
 */
#include "CMixer.h"

#include <cmath>

#include "CEcho.h"
#include "CReverb.h"

namespace {

constexpr float kReverbFeedback = 0.86f;
constexpr float kReverbDamping = 0.35f;
constexpr float kReverbWet = 0.55f;
constexpr double kEchoDelay = 0.375;      // s, a dotted eighth at 120 bpm
constexpr float kEchoFeedback = 0.42f;
constexpr float kEchoWet = 0.32f;

}  // namespace

CMixer::CMixer(double seconds)
    : dry(frameAt(seconds)), music(frameAt(seconds)), reverbSend(frameAt(seconds)), echoSend(frameAt(seconds)),
      duck(frameAt(seconds))
{
}

CStereoBuffer &CMixer::mixdown(double fadeFrom, double silentFrom)
{
    // The returns are ducked with the music they come from.
    CReverb(kReverbFeedback, kReverbDamping).process(reverbSend, music, kReverbWet);
    CEcho(kEchoDelay, kEchoFeedback).process(echoSend, music, kEchoWet);

    const int64_t fadeStart = frameAt(fadeFrom);
    const int64_t silence = frameAt(silentFrom);
    for (int64_t i = 0; i < dry.frames(); ++i) {
        const size_t k = static_cast<size_t>(i);
        const float g = duck.gain(i);
        float fade = 1.0f;
        // Testing for silence first also keeps the division below from a zero length, as its
        // branch needs fadeStart < i < silence. The half cosine runs from 1 through 0.5 midway to
        // 0.
        if (i >= silence)
            fade = 0.0f;
        else if (i > fadeStart)
            fade = 0.5f + 0.5f * std::cos(3.14159265f * static_cast<float>(i - fadeStart) /
                                          static_cast<float>(silence - fadeStart));
        dry.left[k] = (dry.left[k] + g * music.left[k]) * fade;
        dry.right[k] = (dry.right[k] + g * music.right[k]) * fade;
    }
    return dry;
}
