#pragma once

#include <cstdint>
#include <vector>

constexpr int kOutputRate = 44100;   // Hz, the rate every track is converted to
constexpr int kOutputChannels = 2;   // interleaved left, right

// A whole MP3 file decoded up front into 16-bit stereo frames at the output rate.
class CDecodedTrack
{
public:
    CDecodedTrack();

    // Decodes path, converting channels and rate; false leaves the track empty.
    bool load(const char *path);

    int64_t getFrameCount() const { return static_cast<int64_t>(samples.size()) / kOutputChannels; }
    // frameCount x 2 interleaved samples; encoder delay and padding removed.
    const int16_t *getSamples() const { return samples.data(); }
    // count frames ending before frame end, mixed to mono with full scale 1; zeros outside the track.
    void mixMono(int64_t end, int count, float *mono) const;
    int getSourceRate() const { return sourceRate; }          // Hz
    int getSourceChannels() const { return sourceChannels; }

private:
    std::vector<int16_t> samples;
    int sourceRate;
    int sourceChannels;
};
