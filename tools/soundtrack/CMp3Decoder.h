#pragma once

#include <cstdint>
#include <vector>

class CStereoBuffer;

// Decodes MP3 bytes with libmpg123 to float, unclipped, as a player's decoder would hear them: the
// encoder delay and padding dropped, so decoded frame n is source frame n.
class CMp3Decoder
{
public:
    // Stereo 44100 Hz MP3 bytes -> frames; false on a decoder error or another format.
    static bool decode(const std::vector<unsigned char> &mp3, CStereoBuffer &pcm);
};
