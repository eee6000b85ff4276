/*
 * Mixes the window of track frames ending at a given millisecond to mono, analyses it and reduces
 * the spectrum to band levels.
 */
#include "audio/CBandMeter.h"

#include <cstdint>

#include "audio/CDecodedTrack.h"

CBandMeter::CBandMeter(const CDecodedTrack &track) : track(track), window(), spectrum(), levels() {}

const float *CBandMeter::levelsAt(int ms)
{
    track.mixMono(static_cast<int64_t>(ms) * kOutputRate / 1000, CSpectrum::kWindow, window);
    analyser.analyse(window, spectrum);
    CMusic::computeBands(spectrum, levels);
    return levels;
}
