/*
 * Builds transitions from swept noise and tones and adds them to the bus sample by sample. The
 * rise and the fall move a pair of band-pass filters between the same two frequencies in opposite
 * directions; the impact is a sinking sine with a burst of low-passed noise. Filters start afresh
 * in each call, while the noise generator carries on from one call to the next.
 */
#include "CEffects.h"

#include <cmath>

#include "CFilter.h"
#include "CSaw.h"
#include "CStereoBuffer.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kControlStep = 32;            // frames between filter updates
constexpr float kRiserLowHz = 250.0f;       // Hz at the start of a riser
constexpr float kRiserHighHz = 9000.0f;     // Hz at its end
constexpr double kToneLowHz = 220.0;        // Hz, the riser's tone at its start
constexpr double kToneOctaves = 3.0;        // how far the tone climbs
constexpr double kImpactLength = 1.6;       // s
constexpr double kImpactFromHz = 110.0;     // Hz
constexpr double kImpactToHz = 32.0;        // Hz

}  // namespace

CEffects::CEffects(uint64_t seed) : noise(seed) {}

void CEffects::riser(CStereoBuffer &bus, double from, double to, float gain)
{
    const int64_t start = frameAt(from);
    const int64_t count = frameAt(to - from);
    CFilter bandL, bandR;
    CSaw tone;
    for (int64_t i = 0; i < count; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(count);
        // Retuning in steps saves a pow and two filter set-ups on the frames between. Frame 0 is a
        // step too, so the filters are set before their first use.
        if (i % kControlStep == 0) {
            // Each octave takes equal time: halfway through, the band is at 1500 Hz, the geometric
            // mean of 250 and 9000.
            const float hz = kRiserLowHz * std::pow(kRiserHighHz / kRiserLowHz, u);
            bandL.set(hz, 2.0f);
            bandR.set(hz * 1.07f, 2.0f);
        }
        bandL.process(noise.bipolar());
        bandR.process(noise.bipolar());
        const float level = gain * u * u;
        // This u comes on top of the squared level, so the tone enters later than the noise.
        const float saw = 0.12f * tone.next(kToneLowHz * std::pow(2.0, kToneOctaves * u)) * u;
        bus.add(start + i, level * (bandL.band() + saw), level * (bandR.band() + saw));
    }
}

void CEffects::impact(CStereoBuffer &bus, CStereoBuffer &send, double at, float gain)
{
    const int64_t start = frameAt(at);
    const int64_t count = frameAt(kImpactLength);
    CFilter dark;
    dark.set(900.0f, 0.7f);
    double phase = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Sinks from 110 Hz towards 32, passing about 61 Hz at 0.25 s.
        const double hz = kImpactToHz + (kImpactFromHz - kImpactToHz) * std::exp(-t / 0.25);
        phase += kTwoPi * hz / kSampleRate;
        dark.process(noise.bipolar());
        // Fades in over 3 ms and out over the last 0.2 s: at 1.5 s the factor is 0.5.
        const double fade = std::min(1.0, (kImpactLength - t) / 0.2) * std::min(1.0, t / 0.003);
        const float boom = static_cast<float>(std::sin(phase) * std::exp(-t / 0.5) * fade);
        const float burst = dark.low() * static_cast<float>(std::exp(-t / 0.15) * fade);
        const float v = gain * (boom + 0.8f * burst);
        bus.add(start + i, v, v);
        // The send gets the noise alone, which keeps the boom off that bus.
        send.add(start + i, burst * gain * 0.5f, burst * gain * 0.5f);
    }
}

void CEffects::fall(CStereoBuffer &bus, double at, double length, float gain)
{
    const int64_t start = frameAt(at);
    const int64_t count = frameAt(length);
    CFilter bandL, bandR;
    for (int64_t i = 0; i < count; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(count);
        if (i % kControlStep == 0) {
            const float hz = kRiserHighHz * std::pow(kRiserLowHz / kRiserHighHz, u);
            bandL.set(hz, 1.5f);
            bandR.set(hz * 0.93f, 1.5f);
        }
        bandL.process(noise.bipolar());
        bandR.process(noise.bipolar());
        // Starts at full gain, is down to a quarter halfway and nears 0 at the end, so no separate
        // fade is needed.
        const float level = gain * (1.0f - u) * (1.0f - u);
        bus.add(start + i, level * bandL.band(), level * bandR.band());
    }
}
