#pragma once

#include <vector>

class CStereoBuffer;

// Pitched instruments; notes are MIDI numbers (69 = A4 = 440 Hz), times and lengths in seconds.
class CSynths
{
public:
    // Saw and sine through a low-pass at cutoff Hz, short release so notes never reach the next kick.
    void bass(CStereoBuffer &bus, double at, double length, int note, float gain, float cutoff);
    // Slow detuned-saw chord, filtered at cutoff Hz; attack in seconds.
    void pad(CStereoBuffer &bus, CStereoBuffer &send, double at, double length, const std::vector<int> &notes,
             float gain, float cutoff, double attack);
    // Two detuned saws with a filter sweep and late vibrato; the echo send carries it into the delay.
    void lead(CStereoBuffer &bus, CStereoBuffer &echoSend, double at, double length, int note, float gain);
    // Short plucked saw for arpeggios; pan -1 to 1, brightness 0 to 1 opens the filter.
    void pluck(CStereoBuffer &bus, CStereoBuffer &echoSend, double at, int note, float gain, float pan,
               float brightness);
    // Sine bell with an inharmonic partial.
    void bell(CStereoBuffer &bus, CStereoBuffer &send, double at, int note, float gain);
    // Seven-saw chord hit with a quick decay.
    void stab(CStereoBuffer &bus, CStereoBuffer &send, double at, double length, const std::vector<int> &notes,
              float gain);

    // Hz of a MIDI note.
    static double noteHz(double note);
};
