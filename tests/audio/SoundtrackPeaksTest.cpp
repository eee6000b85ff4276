#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The built soundtrack decoded as a player decodes it, in float and unclipped (the show's own decoder
// rounds to 16 bits, which would hide every over).
namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kOversampling = 4;         // points per sample, as loudness meters do
constexpr int kHalfTaps = 24;            // samples each side of a point
constexpr double kTruePeakLimit = -1.0;  // dBTP

// Interleaved float samples of path at their own rate and channel count; empty on a decoder error.
std::vector<float> decodeFloat(const std::string &path, long *rate, int *channels)
{
    std::vector<float> pcm;
    mpg123_init();
    mpg123_handle *handle = mpg123_new(nullptr, nullptr);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    mpg123_format(handle, 44100, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    int encoding = 0;
    if (mpg123_open(handle, path.c_str()) == MPG123_OK &&
        mpg123_getformat(handle, rate, channels, &encoding) == MPG123_OK) {
        std::vector<unsigned char> buffer(1 << 16);
        size_t done = 0;
        int result = MPG123_OK;
        while (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
            result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
            const float *chunk = reinterpret_cast<const float *>(buffer.data());
            pcm.insert(pcm.end(), chunk, chunk + done / sizeof(float));
        }
        if (result != MPG123_DONE)
            pcm.clear();
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return pcm;
}

// Highest magnitude of the band-limited signal through the samples of one channel (stride apart):
// every sample and three points between each pair, by Hann-windowed sinc interpolation.
double truePeak(const std::vector<float> &pcm, int channel, int stride)
{
    double taps[kOversampling][2 * kHalfTaps];
    for (int p = 1; p < kOversampling; ++p)
        for (int k = 0; k < 2 * kHalfTaps; ++k) {
            const double t = static_cast<double>(p) / kOversampling + kHalfTaps - 1 - k;  // point to tap, samples
            taps[p][k] = std::sin(kPi * t) / (kPi * t) * (0.5 + 0.5 * std::cos(kPi * t / kHalfTaps));
        }
    const long frames = static_cast<long>(pcm.size()) / stride;
    double peak = 0.0;
    for (long i = 0; i < frames; ++i) {
        peak = std::max(peak, std::fabs(static_cast<double>(pcm[static_cast<size_t>(i * stride + channel)])));
        const long first = i - kHalfTaps + 1;
        if (first < 0 || first + 2 * kHalfTaps > frames)
            continue;
        for (int p = 1; p < kOversampling; ++p) {
            double v = 0.0;
            for (int k = 0; k < 2 * kHalfTaps; ++k)
                v += taps[p][k] * pcm[static_cast<size_t>((first + k) * stride + channel)];
            peak = std::max(peak, std::fabs(v));
        }
    }
    return peak;
}

double toDb(double v)
{
    return 20.0 * std::log10(v);
}

}  // namespace

TEST(SoundtrackPeaks, MeterFindsThePeaksBetweenSamples)
{
    // Sines whose samples all miss the crest by a known amount; rate-relative frequency and phase.
    struct Case {
        double cycles, phase, samplePeak;
    };
    const Case cases[] = {
        {0.25, kPi / 4, std::sqrt(0.5)},             // a quarter of the rate, samples 3 dB under the crest
        {1.0 / 6, 0.0, std::sqrt(3.0) / 2},          // a sixth, samples 1.25 dB under
        {0.01, 0.0, 1.0},                            // slow: the samples reach the crest
    };
    for (const Case &c : cases) {
        std::vector<float> sine(4000);
        for (size_t n = 0; n < sine.size(); ++n)
            sine[n] = static_cast<float>(0.5 * std::sin(2.0 * kPi * c.cycles * n + c.phase));
        EXPECT_NEAR(*std::max_element(sine.begin(), sine.end()), 0.5 * c.samplePeak, 1e-4) << c.cycles;
        EXPECT_NEAR(toDb(truePeak(sine, 0, 1) / 0.5), 0.0, 0.05) << "true peak of a sine at " << c.cycles;
    }
}

TEST(SoundtrackPeaks, DecodedSoundtrackStaysUnderFullScaleAndTheTruePeakLimit)
{
    long rate = 0;
    int channels = 0;
    const std::vector<float> pcm =
        decodeFloat(std::string(ZORV_SOURCE_DIR) + "/data/music/nylat.mp3", &rate, &channels);
    ASSERT_FALSE(pcm.empty()) << "the build writes data/music/nylat.mp3";
    ASSERT_EQ(channels, 2);

    const auto over = std::find_if(pcm.begin(), pcm.end(), [](float v) { return std::fabs(v) >= 1.0f; });
    const long overs = std::count_if(pcm.begin(), pcm.end(), [](float v) { return std::fabs(v) >= 1.0f; });
    EXPECT_EQ(overs, 0) << "first at " << (over - pcm.begin()) / channels / static_cast<double>(rate) << " s";

    for (int channel = 0; channel < channels; ++channel)
        EXPECT_LE(toDb(truePeak(pcm, channel, channels)), kTruePeakLimit) << "channel " << channel;
}
