#include "CMastering.h"

#include <algorithm>
#include <cmath>

#include "CLimiter.h"
#include "CLowpass.h"
#include "CMp3Decoder.h"
#include "CMp3Encoder.h"
#include "COversampler.h"
#include "CStereoBuffer.h"

namespace {

constexpr double kLowpassHz = 17500.0;  // Hz, below the encoder's own low-pass at 192 kbit/s (18.6 kHz)
constexpr float kCeilingDb = -1.5f;     // dBTP, the limiter's ceiling where the encoder adds little
constexpr float kTargetDb = -1.2f;      // dBTP, highest true peak of the decoded file: 0.2 dB under -1 for other meters
constexpr double kLookAhead = 0.005;    // s, the gain's fall before a peak
constexpr double kRelease = 0.02;       // s, short enough that the kick's body comes back within its first cycles
constexpr double kSpread = 0.1;         // s each side of a decoded over: encoded again, the overshoot moves a few MP3 frames
constexpr float kStep = 0.95f;          // extra lowering per round, so the ceiling does not creep towards the target
constexpr int kMaxRounds = 6;           // encodings at most; the last one is kept even if it still overshoots

float fromDb(float db)
{
    return std::pow(10.0f, db / 20.0f);
}

}  // namespace

CMastering::CMastering(const CMp3Encoder &encoder) : encoder(encoder), truePeak(0.0f), rounds(0) {}

std::vector<unsigned char> CMastering::master(const CStereoBuffer &mix)
{
    CStereoBuffer band = mix;
    CLowpass(kLowpassHz).process(band);
    const CLimiter limiter(kLookAhead, kRelease);
    const COversampler oversampler;
    const size_t frames = static_cast<size_t>(band.frames());
    std::vector<float> ceiling(frames, fromDb(kCeilingDb));
    const float target = fromDb(kTargetDb);
    const int64_t spread = frameAt(kSpread);
    std::vector<unsigned char> mp3;
    for (rounds = 1; rounds <= kMaxRounds; ++rounds) {
        CStereoBuffer limited = band;
        limiter.process(limited, ceiling);
        mp3 = encoder.encode(limited.left.data(), limited.right.data(), limited.frames());
        CStereoBuffer decoded(0);
        if (mp3.empty() || !CMp3Decoder::decode(mp3, decoded) || decoded.frames() != band.frames())
            return {};
        std::vector<float> peak(frames, 0.0f);
        oversampler.raisePeaks(decoded.left.data(), decoded.frames(), peak.data());
        oversampler.raisePeaks(decoded.right.data(), decoded.frames(), peak.data());
        truePeak = *std::max_element(peak.begin(), peak.end());
        if (truePeak <= target || rounds == kMaxRounds)
            break;
        // Lower the ceiling around every decoded over by as much as it overshot.
        std::vector<float> room(frames);
        for (size_t i = 0; i < frames; ++i)
            room[i] = peak[i] > target ? kStep * target / peak[i] : 1.0f;
        const std::vector<float> lower = CLimiter::lowestAround(room, spread, spread);
        for (size_t i = 0; i < frames; ++i)
            ceiling[i] *= lower[i];
    }
    return mp3;
}
