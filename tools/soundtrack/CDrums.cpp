/*
 * Synthesises each hit sample by sample from decaying sines and filtered noise, and adds it to the
 * bus from the frame of its start time. Filters and phases are local, so a hit starts afresh; only
 * the noise generator lives on between hits, so the order of calls decides which noise a hit gets.
 * Clap, snare and crash also add a scaled copy to the send bus, while kick and hat stay on the
 * main one.
 */
#include "CDrums.h"

#include <cmath>

#include "CFilter.h"
#include "CStereoBuffer.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

constexpr double kKickLength = 0.42;       // s
constexpr double kKickEndHz = 58;        // Hz, where the body's sweep settles
constexpr double kKickStartHz = 250.0;     // Hz, above the end
constexpr double kKickSweep = 0.025;       // s, time constant of the sweep
constexpr double kKickDecay = 0.40;        // s, time constant of the body
constexpr double kBodyDrive = 1.5;         // rounds the body's sine towards a square: a tenth more fundamental per peak
constexpr double kKnockHz = 301.5;         // Hz, bin 7 of the show's analysis
constexpr double kKnockDecay = 0.024;      // s
constexpr double kClickDecay = 0.0012;     // s
constexpr double kFadeOut = 0.04;          // s at the end of a hit

constexpr double kClapLength = 0.35;       // s
constexpr float kClapHz = 1400.0f;         // Hz
constexpr float kClapLowCut = 600.0f;      // Hz
constexpr double kClapBurstGap = 0.011;    // s between the bursts
constexpr double kClapTailDecay = 0.07;    // s

constexpr double kSnareLength = 0.22;      // s
constexpr float kSnareLowCut = 900.0f;     // Hz

constexpr float kHatLowCut = 6000.0f;      // Hz
constexpr double kClosedHatDecay = 0.028;  // s
constexpr double kOpenHatDecay = 0.16;     // s

constexpr double kCrashLength = 3.6;       // s
constexpr double kCrashDecay = 0.75;       // s
constexpr float kCrashLowCut = 3500.0f;    // Hz

// Linear ramp to zero over the last kFadeOut seconds of a hit of length seconds.
float tailFade(double t, double length)
{
    // Brings a hit to zero so that its end does not click: 0.02 s before the end the factor is
    // 0.5.
    const double left = length - t;
    return left < kFadeOut ? static_cast<float>(left / kFadeOut) : 1.0f;
}

}  // namespace

CDrums::CDrums(uint64_t seed) : noise(seed) {}

void CDrums::kick(CStereoBuffer &bus, double at, float gain, float punch)
{
    const int64_t start = frameAt(at);
    // The body's decay still stands at about 0.35 after 0.42 s, so it is the tail fade that ends
    // the kick.
    const int64_t count = frameAt(kKickLength);
    double phase = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double hz = kKickEndHz + (kKickStartHz - kKickEndHz) * std::exp(-t / kKickSweep);
        // The pitch moves, so the phase is summed step by step; computing it as hz times t would
        // bend the sweep. At 25 ms hz has come down to about 129.
        phase += kTwoPi * hz / kSampleRate;
        const double attack = std::min(1.0, t / 0.002);
        // Dividing by tanh(kBodyDrive) puts the peak back at 1, so the drive changes the shape and
        // not the peak level.
        const double shaped = std::tanh(kBodyDrive * std::sin(phase)) / std::tanh(kBodyDrive);
        const float body = static_cast<float>(shaped * std::exp(-t / kKickDecay) * attack);
        const float knock = punch * static_cast<float>(std::sin(kTwoPi * kKnockHz * t) * std::exp(-t / kKnockDecay));
        const float click = 0.3f * noise.bipolar() * static_cast<float>(std::exp(-t / kClickDecay));
        const float v = gain * (body + knock + click) * tailFade(t, kKickLength);
        bus.add(start + i, v, v);
    }
}

void CDrums::clap(CStereoBuffer &bus, CStereoBuffer &send, double at, float gain)
{
    const int64_t start = frameAt(at);
    const int64_t count = frameAt(kClapLength);
    CFilter bandL, bandR, cutL, cutR;
    bandL.set(kClapHz, 1.1f);
    // The right band sits 8% higher and gets its own noise, which makes the clap wide.
    bandR.set(kClapHz * 1.08f, 1.1f);
    cutL.set(kClapLowCut, 0.7f);
    cutR.set(kClapLowCut, 0.7f);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double env = 0.0;
        // The bursts start at 0, 11 and 22 ms, each falling to about 4% before the next; the tail
        // takes over at 33 ms from 0.8.
        for (int burst = 0; burst < 3; ++burst) {
            const double u = t - burst * kClapBurstGap;
            if (u >= 0.0 && u < kClapBurstGap)
                env = std::max(env, std::exp(-u / 0.0035));
        }
        const double tail = t - 3 * kClapBurstGap;
        if (tail >= 0.0)
            env = std::max(env, 0.8 * std::exp(-tail / kClapTailDecay));
        const float e = static_cast<float>(env) * tailFade(t, kClapLength);
        // The envelope shapes the noise before the filters, so their ringing softens the edges of
        // the bursts.
        bandL.process(noise.bipolar() * e);
        bandR.process(noise.bipolar() * e);
        cutL.process(bandL.band());
        cutR.process(bandR.band());
        const float l = gain * 2.2f * cutL.high();
        const float r = gain * 2.2f * cutR.high();
        bus.add(start + i, l, r);
        send.add(start + i, l * 0.5f, r * 0.5f);
    }
}

void CDrums::snare(CStereoBuffer &bus, CStereoBuffer &send, double at, float gain)
{
    const int64_t start = frameAt(at);
    const int64_t count = frameAt(kSnareLength);
    CFilter cut;
    cut.set(kSnareLowCut, 0.7f);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // With a time constant of 12 ms against the noise's 50, the tone colours the attack and
        // leaves the rest to the noise.
        const float tone = 0.5f * static_cast<float>(std::sin(kTwoPi * 1250.0 * t) * std::exp(-t / 0.012));
        cut.process(noise.bipolar() * static_cast<float>(std::exp(-t / 0.05)));
        const float v = gain * (cut.high() + tone) * tailFade(t, kSnareLength);
        bus.add(start + i, v, v);
        send.add(start + i, v * 0.4f, v * 0.4f);
    }
}

void CDrums::hat(CStereoBuffer &bus, double at, float gain, bool open, float pan)
{
    const double decay = open ? kOpenHatDecay : kClosedHatDecay;
    // Five time constants leave under 1% of the level: 0.14 s for a closed hat, 0.8 s for an open
    // one.
    const double length = decay * 5.0;
    const int64_t start = frameAt(at);
    const int64_t count = frameAt(length);
    CFilter cut;
    cut.set(kHatLowCut, 0.9f);
    // Pan -1 gives 1.5 x gain on the left and 0.5 on the right, so the far side still sounds and
    // the two gains keep the same sum.
    const float l = gain * (1.0f - 0.5f * pan);
    const float r = gain * (1.0f + 0.5f * pan);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        cut.process(noise.bipolar());
        const float v = cut.high() * static_cast<float>(std::exp(-t / decay)) * tailFade(t, length);
        bus.add(start + i, v * l, v * r);
    }
}

void CDrums::crash(CStereoBuffer &bus, CStereoBuffer &send, double at, float gain)
{
    const int64_t start = frameAt(at);
    const int64_t count = frameAt(kCrashLength);
    CFilter cutL, cutR;
    cutL.set(kCrashLowCut, 0.8f);
    cutR.set(kCrashLowCut * 1.1f, 0.8f);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // A faint inharmonic ring on top of the wash.
        const float ring = 0.15f * static_cast<float>(std::sin(kTwoPi * 5270.0 * t) + std::sin(kTwoPi * 7390.0 * t));
        // Both channels get the same ring, which keeps it near the middle, while separate noise
        // spreads the wash.
        cutL.process(noise.bipolar() + ring);
        cutR.process(noise.bipolar() + ring);
        const float e = gain * static_cast<float>(std::exp(-t / kCrashDecay)) * tailFade(t, kCrashLength);
        bus.add(start + i, cutL.high() * e, cutR.high() * e);
        send.add(start + i, cutL.high() * e * 0.3f, cutR.high() * e * 0.3f);
    }
}
