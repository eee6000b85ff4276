/*
 * Checks that a decoded MP3 comes out as 16-bit stereo at the output rate with the right length,
 * pitch, level and timing, and that a failed load leaves the track empty. The tone fixtures hold a
 * different sine in each second, so the strongest spectrum bin tells which second of the file a
 * piece of sound came from. The later tests load missing, foreign and truncated files and check
 * the return value together with the frame count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ToneFixtures.h"
#include "audio/CDecodedTrack.h"
#include "audio/CSpectrum.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kProbe = 256;              // frames correlated around a candidate switch point
constexpr int kFramesPerMs = 44;         // at the output rate, rounded down

// Amplitude of the tone at bin over the kProbe frames centred on frame, from the track's left channel.
double toneAmplitude(const CDecodedTrack &track, int64_t frame, int bin)
{
    // The probe reads from 128 frames before frame to 127 after it without clamping, so callers
    // must stay that far inside the track. Tones of neighbouring seconds are 8 bins apart, which
    // over 256 frames is 8 * 256 / 1024 = 2 whole cycles, so each adds almost nothing to the
    // other's sums.
    const double hz = bin * 44100.0 / CSpectrum::kWindow;
    double re = 0.0, im = 0.0;
    for (int i = -kProbe / 2; i < kProbe / 2; ++i) {
        const double v = track.getSamples()[2 * (frame + i)] / 32768.0;
        const double phase = kTwoPi * hz * static_cast<double>(frame + i) / kOutputRate;
        re += v * std::cos(phase);
        im += v * std::sin(phase);
    }
    // Combining both sums makes the result independent of the tone's phase. A steady sine of 0.5
    // gives a root of 0.5 * 128 = 64, and 2 * 64 / 256 is 0.5 again.
    return 2.0 * std::sqrt(re * re + im * im) / kProbe;
}

}  // namespace

TEST(DecodedTrack, EveryFormatBecomesStereo44100AtTheRightSpeedAndPitch)
{
    for (const ToneFixtures::Format &format : ToneFixtures::kFormats) {
        SCOPED_TRACE(format.file);
        CDecodedTrack track;
        ASSERT_TRUE(track.load(ToneFixtures::path(format.file).c_str()));
        EXPECT_EQ(track.getSourceRate(), format.rate);
        EXPECT_EQ(track.getSourceChannels(), format.channels);
        // The encoder's delay and padding are gone: exactly ten seconds.
        EXPECT_EQ(track.getFrameCount(), int64_t{ToneFixtures::kSeconds} * kOutputRate);

        CSpectrum spectrum;
        std::vector<float> mono(CSpectrum::kWindow);
        float magnitudes[CSpectrum::kBins];
        for (int second = 0; second < ToneFixtures::kSeconds; ++second) {
            // The window ends at the frame passed in, here the middle of the second, so it holds
            // one tone and no change.
            track.mixMono(int64_t{second} * kOutputRate + kOutputRate / 2, CSpectrum::kWindow, mono.data());
            spectrum.analyse(mono.data(), magnitudes);
            const int bin = ToneFixtures::binOfSecond(second);
            EXPECT_EQ(ToneFixtures::peakBin(magnitudes, CSpectrum::kBins), bin) << "second " << second;
            EXPECT_NEAR(magnitudes[bin], ToneFixtures::kAmplitude, 0.05f) << "second " << second;
        }
    }
}

TEST(DecodedTrack, ToneChangesLandWithinAMillisecondOfEachSecond)
{
    for (const ToneFixtures::Format &format : ToneFixtures::kFormats) {
        SCOPED_TRACE(format.file);
        CDecodedTrack track;
        ASSERT_TRUE(track.load(ToneFixtures::path(format.file).c_str()));
        for (int second = 1; second < ToneFixtures::kSeconds; ++second) {
            const int64_t boundary = int64_t{second} * kOutputRate;
            const int before = ToneFixtures::binOfSecond(second - 1);
            const int after = ToneFixtures::binOfSecond(second);
            // The frame where the new tone overtakes the old one.
            int64_t crossing = boundary - 10 * kFramesPerMs;
            // The search covers 440 frames on either side of the boundary. If the change comes
            // earlier or never comes, crossing stops at one of those ends, well over the 44 frames
            // allowed below, so the loop needs no failure case of its own.
            while (crossing < boundary + 10 * kFramesPerMs &&
                   toneAmplitude(track, crossing, after) < toneAmplitude(track, crossing, before))
                ++crossing;
            EXPECT_LE(std::llabs(crossing - boundary), kFramesPerMs) << "second " << second;
        }
    }
}

TEST(DecodedTrack, UnreadableFileLeavesItEmpty)
{
    CDecodedTrack track;
    EXPECT_FALSE(track.load("data/music/no-such-file.mp3"));
    EXPECT_EQ(track.getFrameCount(), 0);
    const std::string notMp3 = std::string(ZORV_SOURCE_DIR) + "/CMakeLists.txt";
    EXPECT_FALSE(track.load(notMp3.c_str()));
    EXPECT_EQ(track.getFrameCount(), 0);
    float mono[16];
    // Asks for frames 0 to 15 of a track that has none; mixMono must still fill the whole buffer,
    // with zeros.
    track.mixMono(16, 16, mono);
    for (float v : mono)
        EXPECT_EQ(v, 0.0f);
}

namespace {

std::vector<char> fileBytes(const std::string &path)
{
    // A file that can't be opened yields an empty vector, which the test below uses to tell that
    // the music has not been built.
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DecodedTrack, DamagedFilesLoadNothingOrWhatIsThereWithoutCrashing)
{
    const std::vector<char> music = fileBytes("data/music/nylat.mp3");
    if (music.empty())
        GTEST_SKIP() << "data/music/nylat.mp3 not built";
    CDecodedTrack whole;
    ASSERT_TRUE(whole.load("data/music/nylat.mp3"));
    std::vector<char> random(256 * 1024);
    std::srand(3);
    for (char &b : random)
        b = static_cast<char>(std::rand());
    struct Case
    {
        const char *what;
        std::vector<char> bytes;
        bool plays;     // load succeeds
        double minPart; // least fraction of the whole track decoded
        double maxPart; // most fraction of the whole track decoded
    };
    const Case cases[] = {
        {"empty", {}, false, 0, 0},
        {"random bytes", random, false, 0, 0},
        {"a PNG image", fileBytes("data/gfx/iceTex.png"), false, 0, 0},
        {"cut in half", std::vector<char>(music.begin(), music.begin() + music.size() / 2), true, 0.45, 0.55},
        {"first 200 bytes only", std::vector<char>(music.begin(), music.begin() + 200), false, 0, 0},
    };
    const std::string path = std::string(ZORV_BINARY_DIR) + "/damaged.mp3";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before load opens the same path. Each case overwrites the previous one's file.
        std::ofstream(path, std::ios::binary).write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        CDecodedTrack track;
        EXPECT_EQ(track.load(path.c_str()), c.plays);
        const double part = static_cast<double>(track.getFrameCount()) / whole.getFrameCount();
        // Cases that must not play have both limits at 0, so they pass only with no frames at all.
        EXPECT_GE(part, c.minPart);
        EXPECT_LE(part, c.maxPart);
    }
}

}  // namespace
