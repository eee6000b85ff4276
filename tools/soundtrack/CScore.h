#pragma once

#include <vector>

#include "CDrums.h"
#include "CEffects.h"
#include "CSynths.h"

class CMixer;

// The arrangement of the show's music: 184 s at 120 bpm in A minor, sections in step with the scenes.
class CScore
{
public:
    struct Chord {
        int bass;                 // MIDI note of the bass, octave 1 to 2
        std::vector<int> upper;   // pad voicing above 390 Hz, clear of the low mids
        std::vector<int> warm;    // extra low voices for the calm sections
        std::vector<int> arp;     // four arpeggio tones
    };
    struct Note {
        int sixteenth;  // from the phrase start
        int length;     // sixteenths
        int pitch;      // MIDI
    };

    explicit CScore(CMixer &mixer);

    // Writes the whole piece into the mixer's buses.
    void write();

private:
    void intro();       // 0-16 s
    void build();       // 16-40 s
    void drop1();       // 40-60 s
    void groove();      // 60-88 s
    void drop2();       // 88-108 s
    void breakdown();   // 108-122 s
    void rebuild();     // 122-138 s
    void finale();      // 138-176 s
    void outro();       // 176-184 s

    // One bar of the driving kit: kick on every beat, clap on 2 and 4, hats; energy 0 to 1 adds detail.
    void driveBar(int bar, float energy, bool clap);
    // Kick on the beat with the music ducked under it.
    void kick(double at, float gain, float punch);
    // Off-beat bass for one bar; pattern 0 plain, 1 with octave jumps, 2 with pickups.
    void bassBar(int bar, const Chord &chord, int pattern, float gain, float cutoff);
    // Sixteenth arpeggio over one bar.
    void arpBar(int bar, const Chord &chord, float gain, float brightness);
    // Snare fill over the last `beats` beats before bar `to`, getting denser.
    void fill(int to, int beats, float gain);
    // Plays a four-bar phrase from bar; transpose in semitones, harmony adds a diatonic third below.
    void phrase(int bar, const std::vector<Note> &notes, int transpose, float gain, bool harmony);
    // Pad chords, one per entry of chords, barsEach bars long, from bar on.
    void pads(int bar, const std::vector<const Chord *> &chords, int barsEach, float gain, float cutoff,
              bool warm, double attack);

    CMixer &mix;
    CDrums drums;
    CSynths synths;
    CEffects effects;
};
