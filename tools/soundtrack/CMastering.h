#pragma once

#include <vector>

class CMp3Encoder;
class CStereoBuffer;

// The last stage before the file: band-limits the mix to what the encoder keeps, limits its true peak,
// encodes it, and checks the decoded result; where the encoder's own overshoot still crosses the target,
// it lowers the ceiling there and encodes again.
class CMastering
{
public:
    explicit CMastering(const CMp3Encoder &encoder);

    // The mastered MP3 of mix (full scale 1); empty on an encoder or decoder failure.
    std::vector<unsigned char> master(const CStereoBuffer &mix);

    float getTruePeak() const { return truePeak; }  // of the decoded result, full scale 1
    int getRounds() const { return rounds; }         // encodings it took

private:
    const CMp3Encoder &encoder;
    float truePeak;
    int rounds;
};
