#pragma once

#include <cstdint>

#include "CSidechain.h"
#include "CStereoBuffer.h"

// The buses the score writes into and their mixdown to the finished stereo signal.
class CMixer
{
public:
    explicit CMixer(double seconds);

    // Sums the buses through reverb, echo and ducking into dry, fading out from fadeFrom to exact silence
    // at silentFrom (seconds); returns dry, full scale 1, its peaks not yet limited.
    CStereoBuffer &mixdown(double fadeFrom, double silentFrom);

    CStereoBuffer dry;         // drums, bass (its notes fall between the kicks) and effects: never ducked
    CStereoBuffer music;       // pads, leads, arpeggios: ducked under the kick
    CStereoBuffer reverbSend;  // into the room
    CStereoBuffer echoSend;    // into the ping-pong delay
    CSidechain duck;
};
