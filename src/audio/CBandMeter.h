#pragma once

#include "audio/CMusic.h"
#include "audio/CSpectrum.h"

class CDecodedTrack;

// The band levels the show would read at any moment of a decoded track, computed offline.
class CBandMeter
{
public:
    explicit CBandMeter(const CDecodedTrack &track);

    // Levels (0 to 1) of the 1024 frames ending at ms, as CMusic::getBand reports them while ms is heard.
    const float *levelsAt(int ms);

private:
    const CDecodedTrack &track;
    CSpectrum analyser;
    float window[CSpectrum::kWindow];      // mono, full scale 1
    float spectrum[CSpectrum::kBins];
    float levels[kBandCount];
};
