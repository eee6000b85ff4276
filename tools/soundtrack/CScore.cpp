#include "CScore.h"

#include <cmath>

#include "CMixer.h"

namespace {

constexpr double kBeat = 0.5;        // s, 120 bpm
constexpr double kBar = 4 * kBeat;   // s
constexpr double kSixteenth = kBeat / 4;
constexpr float kDuckDepth = 0.88f;  // of the music under a kick
constexpr float kPunch = 0.5f;       // the driving kick's 300 Hz knock, relative to its body
constexpr float kLeadLevel = 0.22f;  // of full scale, per lead voice
constexpr float kPadLevel = 0.13f;   // of full scale, a whole chord under the driving sections
constexpr float kOpenHatLevel = 0.08f;
constexpr float kClosedHatLevel = 0.04f;

// Seconds of a bar (0 at 0 s, 2 s per bar) plus beats into it.
double at(int bar, double beats = 0.0)
{
    return bar * kBar + beats * kBeat;
}

const CScore::Chord kAm = {33, {69, 72, 76}, {57, 64}, {69, 72, 76, 81}};
const CScore::Chord kF = {29, {69, 72, 77}, {53, 60}, {69, 72, 77, 81}};
const CScore::Chord kC = {36, {67, 72, 76}, {48, 55}, {72, 76, 79, 84}};
const CScore::Chord kG = {31, {67, 71, 74}, {55, 62}, {71, 74, 79, 83}};
const CScore::Chord kDm = {38, {69, 74, 77}, {50, 57}, {69, 74, 77, 81}};
const CScore::Chord kEm = {40, {67, 71, 76}, {52, 59}, {71, 76, 79, 83}};

// The four-bar progressions.
const std::vector<const CScore::Chord *> kMain = {&kAm, &kF, &kC, &kG};
// Bars 30-37, then 38-43 again from the start: the phrase falls on F G Am Am, its answer on F G Em Am.
const std::vector<const CScore::Chord *> kGroove = {&kF, &kG, &kEm, &kAm, &kF, &kG, &kAm, &kAm};
const std::vector<const CScore::Chord *> kBreak = {&kDm, &kF, &kC, &kG};

// The hook, over Am F C G.
const std::vector<CScore::Note> kHook = {
    {0, 3, 76}, {3, 3, 76}, {6, 2, 74}, {8, 2, 72}, {10, 2, 74}, {12, 4, 76},
    {16, 3, 77}, {19, 3, 76}, {22, 2, 72}, {24, 4, 69}, {28, 2, 72}, {30, 2, 74},
    {32, 3, 76}, {35, 3, 76}, {38, 2, 79}, {40, 2, 76}, {42, 2, 74}, {44, 4, 72},
    {48, 3, 74}, {51, 3, 71}, {54, 2, 67}, {56, 2, 71}, {58, 2, 72}, {60, 4, 74},
};
// The hook's answer: same start, resolving up to A.
const std::vector<CScore::Note> kHookAnswer = {
    {0, 3, 76}, {3, 3, 76}, {6, 2, 74}, {8, 2, 72}, {10, 2, 74}, {12, 4, 76},
    {16, 3, 77}, {19, 3, 76}, {22, 2, 72}, {24, 4, 69}, {28, 2, 72}, {30, 2, 74},
    {32, 3, 76}, {35, 3, 79}, {38, 2, 81}, {40, 2, 79}, {42, 2, 76}, {44, 4, 79},
    {48, 3, 79}, {51, 3, 76}, {54, 2, 74}, {56, 8, 76},
};
// The second section's phrase, over F G Am Am.
const std::vector<CScore::Note> kGroovePhrase = {
    {0, 2, 81}, {2, 2, 77}, {4, 2, 72}, {6, 2, 77}, {8, 2, 81}, {10, 4, 84}, {14, 2, 81},
    {16, 2, 79}, {18, 2, 74}, {20, 2, 71}, {22, 2, 74}, {24, 4, 79}, {28, 2, 83}, {30, 2, 79},
    {32, 3, 81}, {35, 3, 76}, {38, 2, 72}, {40, 2, 76}, {42, 2, 81}, {44, 2, 84}, {46, 2, 83},
    {48, 6, 81}, {54, 2, 79}, {56, 4, 76}, {60, 2, 74}, {62, 2, 72},
};
// Its second half, over F G Em Am, ending on the tonic.
const std::vector<CScore::Note> kGrooveAnswer = {
    {0, 2, 81}, {2, 2, 77}, {4, 2, 72}, {6, 2, 77}, {8, 2, 81}, {10, 4, 84}, {14, 2, 81},
    {16, 2, 79}, {18, 2, 74}, {20, 2, 71}, {22, 2, 74}, {24, 4, 79}, {28, 2, 83}, {30, 2, 86},
    {32, 4, 83}, {36, 2, 79}, {38, 2, 76}, {40, 4, 79}, {44, 4, 83},
    {48, 12, 81},
};

// Diatonic third below in A minor (natural).
int thirdBelow(int pitch)
{
    static const int kScaleDown[12] = {3, 3, 3, 3, 4, 3, 3, 3, 3, 4, 4, 4};  // semitones, by pitch class from C
    return pitch - kScaleDown[pitch % 12];
}

}  // namespace

CScore::CScore(CMixer &mixer) : mix(mixer), drums(0x5eed0001), effects(0x5eed0002) {}

void CScore::write()
{
    intro();
    build();
    drop1();
    groove();
    drop2();
    breakdown();
    rebuild();
    finale();
    outro();
}

void CScore::kick(double when, float gain, float punch)
{
    drums.kick(mix.dry, when, gain, punch);
    mix.duck.trigger(when, kDuckDepth * std::min(1.0f, gain / 0.8f));
}

void CScore::driveBar(int bar, float energy, bool clap)
{
    for (int beat = 0; beat < 4; ++beat) {
        kick(at(bar, beat), 0.84f + 0.1f * energy, kPunch);
        if (clap && beat % 2 == 1)
            drums.clap(mix.dry, mix.reverbSend, at(bar, beat), 0.32f);
        // Open hat on the off-beat, closed sixteenths around it.
        drums.hat(mix.dry, at(bar, beat + 0.5), kOpenHatLevel, true, 0.2f);
        if (energy > 0.3f) {
            drums.hat(mix.dry, at(bar, beat + 0.25), kClosedHatLevel * (1.0f + 0.4f * energy), false, -0.4f);
            drums.hat(mix.dry, at(bar, beat + 0.75), kClosedHatLevel * (1.2f + 0.4f * energy), false, 0.4f);
        }
        if (energy > 0.8f && beat % 2 == 1)
            drums.hat(mix.dry, at(bar, beat), kClosedHatLevel, false, -0.6f);
    }
}

void CScore::bassBar(int bar, const Chord &chord, int pattern, float gain, float cutoff)
{
    for (int beat = 0; beat < 4; ++beat) {
        int note = chord.bass;
        if (pattern == 1 && beat % 2 == 1)
            note += 12;
        if (pattern != 1 && beat == 3)
            note += 12;
        synths.bass(mix.dry, at(bar, beat + 0.5), 0.19, note, gain, cutoff);
        if (pattern == 2 && beat % 2 == 1)
            synths.bass(mix.dry, at(bar, beat + 0.75), 0.09, chord.bass + 12, gain * 0.8f, cutoff);
    }
}

void CScore::arpBar(int bar, const Chord &chord, float gain, float brightness)
{
    static const int kOrder[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int s = 0; s < 16; ++s) {
        const int note = chord.arp[static_cast<size_t>(kOrder[s % 8])] + (s >= 8 && s % 4 == 3 ? 12 : 0);
        const float pan = (s % 2 == 0) ? -0.5f : 0.5f;
        synths.pluck(mix.music, mix.echoSend, at(bar, s * 0.25), note, gain * (s % 4 == 0 ? 1.0f : 0.75f), pan,
                     brightness);
    }
}

void CScore::fill(int to, int beats, float gain)
{
    const double end = at(to);
    const double begin = end - beats * kBeat;
    for (double t = begin; t < end - 1e-9;) {
        const double u = (t - begin) / (end - begin);
        const double step = u < 0.5 ? kBeat / 2 : (u < 0.75 ? kSixteenth : kSixteenth / 2);
        drums.snare(mix.dry, mix.reverbSend, t, gain * static_cast<float>(0.45 + 0.55 * u));
        t += step;
    }
}

void CScore::phrase(int bar, const std::vector<Note> &notes, int transpose, float gain, bool harmony)
{
    for (const Note &n : notes) {
        const double start = at(bar) + n.sixteenth * kSixteenth;
        const double length = n.length * kSixteenth * 0.9;
        synths.lead(mix.music, mix.echoSend, start, length, n.pitch + transpose, gain);
        if (harmony)
            synths.lead(mix.music, mix.echoSend, start, length, thirdBelow(n.pitch) + transpose, gain * 0.55f);
    }
}

void CScore::pads(int bar, const std::vector<const Chord *> &chords, int barsEach, float gain, float cutoff,
                  bool warm, double attack)
{
    for (size_t i = 0; i < chords.size(); ++i) {
        const double start = at(bar + static_cast<int>(i) * barsEach);
        const double length = barsEach * kBar;
        synths.pad(mix.music, mix.reverbSend, start, length, chords[i]->upper, gain, cutoff, attack);
        if (warm)
            synths.pad(mix.music, mix.reverbSend, start, length, chords[i]->warm, gain * 0.7f, cutoff * 0.6f, attack);
    }
}

void CScore::intro()
{
    // Bars 0-7: pads swell in, bells hint at the hook, a soft arpeggio opens from bar 4.
    pads(0, kMain, 2, 0.16f, 1400.0f, true, 2.5);
    static const int kBells[] = {76, 74, 72, 74, 76, 77, 76, 72, 69, 72, 74, 76, 79, 76, 74, 71};
    for (int i = 0; i < 16; ++i)
        synths.bell(mix.music, mix.reverbSend, at(i / 2, (i % 2) * 2.0), kBells[i], 0.05f + 0.004f * i);
    for (int bar = 4; bar < 8; ++bar)
        arpBar(bar, *kMain[static_cast<size_t>(bar / 2 % 4)], 0.03f + 0.01f * (bar - 4), 0.1f * (bar - 4));
}

void CScore::build()
{
    // Bars 8-15: bass and hats enter, the kick joins at bar 12 (24 s); bars 16-19 rise into the drop.
    pads(8, kMain, 2, 0.14f, 1800.0f, true, 1.0);
    for (int bar = 8; bar < 20; ++bar) {
        const Chord &chord = bar < 16 ? *kMain[static_cast<size_t>((bar - 8) / 2 % 4)]
                                      : (bar < 18 ? kF : kG);
        const float rise = static_cast<float>(bar - 8) / 12.0f;
        bassBar(bar, chord, 0, 0.36f + 0.1f * rise, 250.0f + 600.0f * rise);
        arpBar(bar, chord, 0.045f, 0.3f + 0.5f * rise);
        if (bar >= 12 && bar < 19)
            driveBar(bar, bar < 16 ? 0.2f : 0.5f, bar >= 14);
        else
            for (int beat = 0; beat < 4; ++beat)
                drums.hat(mix.dry, at(bar, beat + 0.5), 0.05f + 0.05f * rise, true, 0.2f);
    }
    pads(16, {&kF, &kG}, 2, 0.12f, 2400.0f, false, 0.5);
    // Bar 19 drops the kick: snare roll and riser carry the last two seconds.
    kick(at(19), 0.9f, kPunch);
    kick(at(19, 1), 0.9f, kPunch);
    fill(20, 8, 0.22f);
    effects.riser(mix.dry, at(16), at(20), 0.3f);
}

void CScore::drop1()
{
    // Bars 20-29: full drive with the hook twice, a fill into the next section.
    drums.crash(mix.dry, mix.reverbSend, at(20), 0.22f);
    effects.impact(mix.dry, mix.reverbSend, at(20), 0.25f);
    for (int bar = 20; bar < 30; ++bar) {
        const Chord &chord = *kMain[static_cast<size_t>((bar - 20) % 4)];
        driveBar(bar, 0.7f, true);
        bassBar(bar, chord, 1, 0.5f, 700.0f);
    }
    pads(20, kMain, 1, kPadLevel, 2600.0f, false, 0.05);
    pads(24, kMain, 1, kPadLevel, 2600.0f, false, 0.05);
    pads(28, {&kAm, &kF}, 1, kPadLevel, 2600.0f, false, 0.05);
    phrase(20, kHook, 0, kLeadLevel, false);
    phrase(24, kHookAnswer, 0, kLeadLevel, false);
    for (int bar = 28; bar < 30; ++bar)
        arpBar(bar, *kMain[static_cast<size_t>(bar - 28)], 0.05f, 0.8f);
    fill(30, 2, 0.22f);
}

void CScore::groove()
{
    // Bars 30-43: a rolling bass, the second phrase from bar 34, a riser from bar 42.
    drums.crash(mix.dry, mix.reverbSend, at(30), 0.2f);
    for (int bar = 30; bar < 44; ++bar) {
        const Chord &chord = *kGroove[static_cast<size_t>((bar - 30) % 8)];
        driveBar(bar, bar < 42 ? 0.9f : 0.6f, true);
        bassBar(bar, chord, 2, 0.5f, 800.0f);
        if (bar < 34 || bar >= 42)
            arpBar(bar, chord, 0.05f, 0.6f + 0.03f * (bar - 30));
        // A shaker-like ride on the off-sixteenths keeps the groove moving.
        for (int beat = 0; beat < 4; ++beat)
            drums.hat(mix.dry, at(bar, beat + 0.625), 0.6f * kClosedHatLevel, false, 0.7f);
    }
    pads(30, kGroove, 1, 0.9f * kPadLevel, 2200.0f, false, 0.1);
    pads(38, {kGroove.begin(), kGroove.begin() + 6}, 1, 0.9f * kPadLevel, 2600.0f, false, 0.1);
    phrase(34, kGroovePhrase, 0, kLeadLevel, false);
    phrase(38, kGrooveAnswer, 0, kLeadLevel, false);
    effects.riser(mix.dry, at(42), at(44), 0.32f);
    fill(44, 4, 0.24f);
}

void CScore::drop2()
{
    // Bars 44-53: the hook in thirds over off-beat stabs, the loudest part.
    drums.crash(mix.dry, mix.reverbSend, at(44), 0.25f);
    effects.impact(mix.dry, mix.reverbSend, at(44), 0.3f);
    for (int bar = 44; bar < 54; ++bar) {
        const Chord &chord = *kMain[static_cast<size_t>((bar - 44) % 4)];
        driveBar(bar, 1.0f, true);
        bassBar(bar, chord, 1, 0.55f, 950.0f);
        for (int beat = 0; beat < 4; ++beat)
            synths.stab(mix.music, mix.reverbSend, at(bar, beat + 0.5), 0.12, chord.upper, 0.22f);
    }
    phrase(44, kHook, 0, kLeadLevel, true);
    phrase(48, kHookAnswer, 0, kLeadLevel, true);
    phrase(52, std::vector<Note>(kHook.begin(), kHook.begin() + 12), 12, 0.1f, false);
    fill(54, 2, 0.24f);
}

void CScore::breakdown()
{
    // Bars 54-60: the drums leave; pads, arpeggio and a soft heartbeat; a riser from bar 59.
    drums.crash(mix.dry, mix.reverbSend, at(54), 0.2f);
    effects.fall(mix.dry, at(54), 4.0, 0.25f);
    pads(54, {kBreak.begin(), kBreak.begin() + 3}, 2, 0.17f, 1600.0f, true, 1.2);
    pads(60, {kBreak.back()}, 1, 0.17f, 1600.0f, true, 1.2);
    for (int bar = 54; bar < 61; ++bar) {
        const Chord &chord = *kBreak[static_cast<size_t>((bar - 54) / 2 % 4)];
        arpBar(bar, chord, 0.05f, 0.2f + 0.1f * (bar - 54));
        for (int beat = 0; beat < 4; beat += (bar < 58 ? 2 : 1))
            drums.kick(mix.dry, at(bar, beat), 0.3f + 0.04f * (bar - 54), 0.1f);
    }
    static const int kEcho[] = {76, 74, 72, 69, 77, 76, 72, 69, 76, 79, 76, 72, 74, 71, 67, 71};
    for (int i = 0; i < 16; ++i)
        synths.bell(mix.music, mix.reverbSend, at(54 + i / 4 * 2, (i % 4) * 2.0), kEcho[i], 0.06f);
    effects.riser(mix.dry, at(59), at(61), 0.3f);
}

void CScore::rebuild()
{
    // Bars 61-68: bass and kick pulse together on every beat; a snare roll and riser from bar 65.
    drums.crash(mix.dry, mix.reverbSend, at(61), 0.15f);
    for (int bar = 61; bar < 69; ++bar) {
        const Chord &chord = *kMain[static_cast<size_t>((bar - 61) % 4)];
        const float rise = static_cast<float>(bar - 61) / 8.0f;
        for (int beat = 0; beat < 4; ++beat) {
            kick(at(bar, beat), 0.8f + 0.12f * rise, kPunch);
            synths.bass(mix.dry, at(bar, beat), 0.1, chord.bass, 0.45f, 300.0f + 400.0f * rise);
            drums.hat(mix.dry, at(bar, beat + 0.5), 0.06f + 0.05f * rise, true, 0.2f);
        }
        arpBar(bar, chord, 0.05f, 0.4f + 0.6f * rise);
    }
    pads(61, kMain, 1, 0.12f, 2000.0f, false, 0.3);
    pads(65, kMain, 1, 0.12f, 3000.0f, false, 0.3);
    fill(69, 16, 0.24f);
    effects.riser(mix.dry, at(65), at(69), 0.34f);
}

void CScore::finale()
{
    // Bars 69-87: everything, the hook four times with harmony, a last fill into 176 s.
    drums.crash(mix.dry, mix.reverbSend, at(69), 0.25f);
    effects.impact(mix.dry, mix.reverbSend, at(69), 0.3f);
    for (int bar = 69; bar < 88; ++bar) {
        const Chord &chord = bar == 87 ? kG : *kMain[static_cast<size_t>((bar - 69) % 4)];
        driveBar(bar, bar < 77 ? 0.8f : 1.0f, true);
        bassBar(bar, chord, bar < 77 ? 1 : 2, 0.52f, 900.0f);
        if (bar >= 77)
            for (int beat = 0; beat < 4; ++beat)
                synths.stab(mix.music, mix.reverbSend, at(bar, beat + 0.5), 0.1, chord.upper, 0.16f);
    }
    pads(69, kMain, 1, kPadLevel, 2600.0f, false, 0.05);
    pads(73, kMain, 1, kPadLevel, 2600.0f, false, 0.05);
    pads(77, kMain, 1, kPadLevel, 3000.0f, false, 0.05);
    pads(81, kMain, 1, kPadLevel, 3000.0f, false, 0.05);
    pads(85, {&kAm, &kF, &kG}, 1, kPadLevel, 3000.0f, false, 0.05);
    phrase(69, kHook, 0, kLeadLevel, true);
    phrase(73, kHookAnswer, 0, kLeadLevel, true);
    phrase(77, kHook, 0, kLeadLevel, true);
    phrase(77, kHook, 12, 0.07f, false);
    phrase(81, kHookAnswer, 0, kLeadLevel, true);
    phrase(81, kHookAnswer, 12, 0.07f, false);
    for (int bar = 85; bar < 88; ++bar)
        arpBar(bar, bar == 87 ? kG : *kMain[static_cast<size_t>(bar - 85)], 0.05f, 1.0f);
    fill(88, 4, 0.26f);
    effects.riser(mix.dry, at(86), at(88), 0.3f);
}

void CScore::outro()
{
    // 176 s: one last hit, then the chord dies away into silence well before 184 s.
    kick(at(88), 0.95f, 0.4f);
    drums.crash(mix.dry, mix.reverbSend, at(88), 0.3f);
    effects.impact(mix.dry, mix.reverbSend, at(88), 0.35f);
    synths.stab(mix.music, mix.reverbSend, at(88), 0.25, {57, 64, 69, 72, 76}, 0.4f);
    synths.pad(mix.music, mix.reverbSend, at(88), 3.0, {57, 64, 69, 72, 76, 81}, 0.2f, 2200.0f, 0.01);
    synths.bell(mix.music, mix.reverbSend, at(88), 81, 0.08f);
    synths.bell(mix.music, mix.reverbSend, at(88, 1), 76, 0.05f);
    synths.bell(mix.music, mix.reverbSend, at(88, 2), 69, 0.04f);
}
