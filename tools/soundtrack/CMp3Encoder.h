#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes a whole float PCM signal to MP3 with libmp3lame, with the info tag that lets decoders drop the
// encoder delay and padding (so decoded frame n is source frame n).
class CMp3Encoder
{
public:
    // rate in Hz, 1 or 2 channels; kbps is the constant bit rate, or 0 for variable bit rate.
    CMp3Encoder(int rate, int channels, int kbps);

    // frames samples per channel with full scale 1 (right is ignored for mono) -> the MP3 bytes;
    // empty on an encoder failure.
    std::vector<unsigned char> encode(const float *left, const float *right, int64_t frames) const;

    // Writes bytes to path through a temporary file, so a build that stops midway leaves no half file.
    static bool save(const std::string &path, const std::vector<unsigned char> &bytes);

private:
    int rate;      // Hz
    int channels;
    int kbps;      // 0: variable bit rate
};
