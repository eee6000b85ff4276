/*
 * Renders single notes and chords sample by sample and adds them to the buses it is given, so
 * overlapping notes simply sum. Each instrument turns its start time into a frame, then runs one
 * loop over the note and its tail: oscillators, usually a low-pass whose cutoff moves, then an
 * amplitude curve. Oscillators and filters are locals of the call, so no state passes from one
 * note to the next and calls may come in any order. Instruments with a send write a second copy
 * there, often at a lower level.
 */
#include "CSynths.h"

#include <algorithm>
#include <cmath>

#include "CFilter.h"
#include "CSaw.h"
#include "CStereoBuffer.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// 32 frames are about 0.7 ms. Frame 0 passes the modulo test too, so a filter has its coefficients
// before it processes the first sample.
constexpr int kControlStep = 32;              // frames between filter coefficient updates

constexpr double kBassAttack = 0.004;         // s
constexpr double kBassRelease = 0.02;         // s
constexpr double kPadRelease = 1.2;           // s
constexpr double kLeadAttack = 0.006;         // s
constexpr double kLeadRelease = 0.09;         // s
constexpr double kVibratoDelay = 0.3;         // s into a note
constexpr double kVibratoHz = 5.5;            // Hz
constexpr double kVibratoDepth = 0.12;        // semitones
constexpr double kPluckLength = 0.45;         // s
constexpr double kBellLength = 2.5;           // s
constexpr double kStabRelease = 0.12;         // s

// Frequency ratio of a pitch offset, 1200 cents to the octave; 7 cents give about 1.004.
double cents(double c)
{
    return std::pow(2.0, c / 1200.0);
}

// 0 to 1 rise over attack, hold until length, linear fall over release.
float envelope(double t, double attack, double length, double release)
{
    if (t < 0.0)
        return 0.0f;
    double v = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    // The release scales whatever the attack has reached, so a note shorter than its attack fades
    // without a jump. With length 2 and release 1.2, t = 2.6 gives half.
    if (t > length)
        v *= std::max(0.0, 1.0 - (t - length) / release);
    return static_cast<float>(v);
}

}  // namespace

// Takes a fraction so that vibrato can bend between semitones. Twelve semitones double the result:
// 57 gives 220 Hz, 69 gives 440 Hz.
double CSynths::noteHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

void CSynths::bass(CStereoBuffer &bus, double at, double length, int note, float gain, float cutoff)
{
    const double hz = noteHz(note);
    const double detunedHz = hz * cents(7);
    const int64_t start = frameAt(at);
    // The tail comes on top of length, so the note sounds 20 ms longer than asked.
    const int64_t count = frameAt(length + kBassRelease);
    CSaw sawA, sawB(0.37);
    CFilter filter;
    double phase = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The cutoff starts at 3.5 times the requested value and settles towards it with a 50 ms
        // time constant, which gives each note its bite: 400 Hz opens at 1400 Hz.
        if (i % kControlStep == 0)
            filter.set(cutoff * (1.0f + 2.5f * static_cast<float>(std::exp(-t / 0.05))), 1.1f);
        phase += kTwoPi * hz / kSampleRate;
        filter.process(0.5f * (sawA.next(hz) + sawB.next(detunedHz)));
        const float sub = static_cast<float>(std::sin(phase));
        // The sine bypasses the filter, so the fundamental keeps its weight however low the cutoff
        // is. Both channels get the same value, which keeps the bass in the centre.
        const float v = gain * envelope(t, kBassAttack, length, kBassRelease) * (0.75f * sub + 0.6f * filter.low());
        bus.add(start + i, v, v);
    }
}

void CSynths::pad(CStereoBuffer &bus, CStereoBuffer &send, double at, double length, const std::vector<int> &notes,
                  float gain, float cutoff, double attack)
{
    const int64_t start = frameAt(at);
    const int64_t count = frameAt(length + kPadRelease);
    std::vector<CSaw> saws;
    std::vector<double> hz;
    for (size_t n = 0; n < notes.size(); ++n) {
        const double centre = noteHz(notes[n]);
        // Three saws per note, pushed in the order flat, centre, sharp; the render loop finds them
        // again as 3 * n, 3 * n + 1 and 3 * n + 2.
        for (double detune : {-9.0, 0.0, 9.0}) {
            saws.emplace_back(0.13 * static_cast<double>(saws.size()));
            hz.push_back(centre * cents(detune));
        }
    }
    CFilter filterL, filterR;
    // Dividing by the number of notes keeps the level similar for small and large chords; notes
    // must not be empty.
    const float voiceGain = gain / static_cast<float>(notes.size());
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        if (i % kControlStep == 0) {
            // The sweep runs on the time in the piece, at + t, so successive chords continue one
            // slow movement instead of restarting it. The sides move in opposition: at its peak
            // the left cutoff is 1.25 times the base and the right 0.75 times.
            const float sweep = 1.0f + 0.25f * static_cast<float>(std::sin(kTwoPi * 0.15 * (at + t)));
            filterL.set(cutoff * sweep, 0.8f);
            filterR.set(cutoff * (2.0f - sweep), 0.8f);
        }
        float l = 0.0f, r = 0.0f;
        for (size_t n = 0; n < notes.size(); ++n) {
            const float a = saws[3 * n].next(hz[3 * n]);
            const float b = saws[3 * n + 1].next(hz[3 * n + 1]);
            const float c = saws[3 * n + 2].next(hz[3 * n + 2]);
            // The flat saw goes left and the sharp one right, with the centre saw shared, so the
            // detuning is heard as width.
            l += a + 0.5f * b;
            r += c + 0.5f * b;
        }
        filterL.process(l);
        filterR.process(r);
        const float e = voiceGain * envelope(t, attack, length, kPadRelease);
        bus.add(start + i, filterL.low() * e, filterR.low() * e);
        send.add(start + i, filterL.low() * e * 0.6f, filterR.low() * e * 0.6f);
    }
}

void CSynths::lead(CStereoBuffer &bus, CStereoBuffer &echoSend, double at, double length, int note, float gain)
{
    const int64_t start = frameAt(at);
    const int64_t count = frameAt(length + kLeadRelease);
    CSaw sawA, sawB(0.5);
    CFilter filter;
    const double low = cents(-6), high = cents(6);
    double hz = noteHz(note);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        if (i % kControlStep == 0) {
            filter.set(1800.0f + 5200.0f * static_cast<float>(std::exp(-t / 0.12)), 1.4f);
            // Vibrato fades in between 0.3 s and 0.6 s. A note of 0.125 s is over at 0.215 s, tail
            // included, and stays straight.
            const double depth = t > kVibratoDelay ? kVibratoDepth * std::min(1.0, (t - kVibratoDelay) / 0.3) : 0.0;
            hz = noteHz(note + depth * std::sin(kTwoPi * kVibratoHz * t));
        }
        // Pitch changes only at control steps, but the detune ratios apply to every value, so the
        // saws stay 12 cents apart through the vibrato.
        filter.process(0.5f * (sawA.next(hz * low) + sawB.next(hz * high)));
        const float v = gain * envelope(t, kLeadAttack, length, kLeadRelease) * filter.low();
        bus.add(start + i, v, v);
        echoSend.add(start + i, v, v);
    }
}

void CSynths::pluck(CStereoBuffer &bus, CStereoBuffer &echoSend, double at, int note, float gain, float pan,
                    float brightness)
{
    const double hz = noteHz(note);
    const int64_t start = frameAt(at);
    const int64_t count = frameAt(kPluckLength);
    CSaw saw;
    CFilter filter;
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Brightness sets how far the filter opens at the pluck: the cutoff starts at 1600 Hz for
        // 0 and 5600 Hz for 1, and falls towards 400 Hz in both cases.
        if (i % kControlStep == 0)
            filter.set(400.0f + (1200.0f + 4000.0f * brightness) * static_cast<float>(std::exp(-t / 0.07)), 1.2f);
        filter.process(saw.next(hz));
        // After 0.45 s the exponential decay still stands at about 6 %, so a linear fade over the
        // last 30 ms brings it to zero and avoids a click.
        const float fade = static_cast<float>(std::min(1.0, (kPluckLength - t) / 0.03));
        const float v = gain * filter.low() * static_cast<float>(std::exp(-t / 0.16)) * fade;
        // Pan 1 gives gains of 0.4 left and 1.6 right, so neither side goes silent. The echo send
        // below ignores pan.
        bus.add(start + i, v * (1.0f - 0.6f * pan), v * (1.0f + 0.6f * pan));
        echoSend.add(start + i, v * 0.7f, v * 0.7f);
    }
}

void CSynths::bell(CStereoBuffer &bus, CStereoBuffer &send, double at, int note, float gain)
{
    const double hz = noteHz(note);
    const int64_t start = frameAt(at);
    const int64_t count = frameAt(kBellLength);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double fundamental = std::sin(kTwoPi * hz * t) * std::exp(-t / 0.7);
        // The upper partial decays about four times faster than the fundamental, so the strike
        // sounds metallic and the ring ends as a nearly pure sine.
        const double partial = 0.35 * std::sin(kTwoPi * hz * 2.76 * t) * std::exp(-t / 0.18);
        const double attack = std::min(1.0, t / 0.003);
        // Ramps the remaining 3 % or so to zero over the last 100 ms, so the cut at the end is
        // inaudible.
        const float fade = static_cast<float>(std::min(1.0, (kBellLength - t) / 0.1));
        const float v = gain * static_cast<float>((fundamental + partial) * attack) * fade;
        bus.add(start + i, v * 0.9f, v);
        send.add(start + i, v * 0.8f, v * 0.8f);
    }
}

void CSynths::stab(CStereoBuffer &bus, CStereoBuffer &send, double at, double length, const std::vector<int> &notes,
                   float gain)
{
    constexpr double kDetune[7] = {-22, -13, -6, 0, 6, 13, 22};  // cents
    const int64_t start = frameAt(at);
    const int64_t count = frameAt(length + kStabRelease);
    std::vector<CSaw> saws;
    std::vector<double> hz;
    for (size_t n = 0; n < notes.size(); ++n)
        for (double detune : kDetune) {
            // Saws are stored seven to a note, in kDetune order, which the index 7 * n + k below
            // relies on.
            saws.emplace_back(0.11 * static_cast<double>(saws.size()));
            hz.push_back(noteHz(notes[n]) * cents(detune));
        }
    CFilter filterL, filterR;
    const float voiceGain = gain / static_cast<float>(notes.size() * 3);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        if (i % kControlStep == 0) {
            // The chord opens at 7500 Hz and closes towards 1500 Hz within a few tenths of a
            // second; the right filter sits 5 % higher, so the sides differ slightly.
            const float cutoff = 1500.0f + 6000.0f * static_cast<float>(std::exp(-t / 0.09));
            filterL.set(cutoff, 0.9f);
            filterR.set(cutoff * 1.05f, 0.9f);
        }
        float l = 0.0f, r = 0.0f;
        for (size_t n = 0; n < notes.size(); ++n) {
            for (int k = 0; k < 7; ++k) {
                const size_t v = 7 * n + static_cast<size_t>(k);
                const float s = saws[v].next(hz[v]);
                // Index 3 is the undetuned saw, split equally to hold the pitch in the middle.
                if (k == 3) {
                    l += 0.5f * s;
                    r += 0.5f * s;
                } else {
                    (k % 2 ? l : r) += s;
                }
            }
        }
        filterL.process(l);
        filterR.process(r);
        const float e = voiceGain * envelope(t, 0.003, length, kStabRelease);
        bus.add(start + i, filterL.low() * e, filterR.low() * e);
        send.add(start + i, filterL.low() * e * 0.5f, filterR.low() * e * 0.5f);
    }
}
