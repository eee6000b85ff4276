// Synthesises the show's music and writes it as a 44100 Hz stereo MP3; the same bytes on every run.
#include <cmath>
#include <cstdio>

#include "CMastering.h"
#include "CMixer.h"
#include "CMp3Encoder.h"
#include "CScore.h"

namespace {

constexpr double kLength = 184.0;       // s, the show's length
constexpr double kFadeFrom = 181.0;     // s, the last chord's tail starts to fade
constexpr double kSilentFrom = 183.0;   // s, digital silence from here to the end
constexpr int kBitRate = 192;           // kbit/s

}  // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.mp3\n", argv[0]);
        return 2;
    }
    CMixer mixer(kLength);
    CScore(mixer).write();
    const CMp3Encoder encoder(kSampleRate, 2, kBitRate);
    CMastering mastering(encoder);
    const std::vector<unsigned char> mp3 = mastering.master(mixer.mixdown(kFadeFrom, kSilentFrom));
    if (mp3.empty() || !CMp3Encoder::save(argv[1], mp3)) {
        std::fprintf(stderr, "soundtrack: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("soundtrack: true peak %.2f dBTP after %d encoding(s)\n", 20.0 * std::log10(mastering.getTruePeak()),
                mastering.getRounds());
    return 0;
}
