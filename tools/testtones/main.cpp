// Writes the MP3 fixtures of the music tests: ten seconds, one sine per second, in several source formats.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CMp3Encoder.h"

namespace {

constexpr int kSeconds = 10;             // tones per file, one per second
constexpr int kFirstBin = 20;            // analysis bin (44100 Hz / 1024) of the first second's tone
constexpr int kBinStep = 8;              // bins between one second's tone and the next
constexpr double kBinWidth = 44100.0 / 1024.0;  // Hz
constexpr float kAmplitude = 0.5f;       // of full scale
constexpr double kTwoPi = 6.283185307179586;

struct Fixture {
    const char *name;
    int rate;      // Hz
    int channels;
    int kbps;      // 0: variable bit rate
};

constexpr Fixture kFixtures[] = {
    {"tones_44100_stereo_cbr.mp3", 44100, 2, 192},
    {"tones_22050_mono_cbr.mp3", 22050, 1, 64},
    {"tones_48000_stereo_vbr.mp3", 48000, 2, 0},
    {"tones_32000_mono_vbr.mp3", 32000, 1, 0},
};

}  // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    for (const Fixture &fixture : kFixtures) {
        const int64_t frames = static_cast<int64_t>(kSeconds) * fixture.rate;
        std::vector<float> pcm(static_cast<size_t>(frames));
        for (int64_t n = 0; n < frames; ++n) {
            const int second = static_cast<int>(n / fixture.rate);
            const double hz = (kFirstBin + kBinStep * second) * kBinWidth;
            const double t = static_cast<double>(n % fixture.rate) / fixture.rate;
            pcm[static_cast<size_t>(n)] = kAmplitude * static_cast<float>(std::sin(kTwoPi * hz * t));
        }
        const CMp3Encoder encoder(fixture.rate, fixture.channels, fixture.kbps);
        const std::string path = std::string(argv[1]) + "/" + fixture.name;
        if (!CMp3Encoder::save(path, encoder.encode(pcm.data(), pcm.data(), frames))) {
            std::fprintf(stderr, "testtones: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
