#pragma once

#include <string>

// The MP3 fixtures written by tools/testtones into the build tree: ten seconds, one sine per second,
// second s at analysis bin kFirstBin + kBinStep * s (bins of 44100 Hz / 1024), amplitude 0.5.
namespace ToneFixtures {

constexpr int kSeconds = 10;
constexpr int kFirstBin = 20;
constexpr int kBinStep = 8;
constexpr float kAmplitude = 0.5f;  // of full scale

struct Format {
    const char *file;
    int rate;      // Hz
    int channels;
};

constexpr Format kFormats[] = {
    {"tones_44100_stereo_cbr.mp3", 44100, 2},
    {"tones_22050_mono_cbr.mp3", 22050, 1},
    {"tones_48000_stereo_vbr.mp3", 48000, 2},
    {"tones_32000_mono_vbr.mp3", 32000, 1},
};

inline std::string path(const char *file)
{
    return std::string(ZORV_BINARY_DIR) + "/testdata/" + file;
}

inline int binOfSecond(int second)
{
    return kFirstBin + kBinStep * second;
}

// Index of the largest magnitude among count bins.
inline int peakBin(const float *magnitudes, int count)
{
    int best = 0;
    for (int j = 1; j < count; ++j)
        if (magnitudes[j] > magnitudes[best])
            best = j;
    return best;
}

}  // namespace ToneFixtures
