/*
 * Plays the tone fixtures through CMusic in real time and checks that the reported position, the
 * spectrum and the bands agree with the moment being heard after seeks, stops and restarts. The
 * expected bin follows from the position in whole seconds, so most checks compare a clock reading
 * with a tone. The global allocation operators are replaced for the whole program, so that one
 * test can count what the per-frame calls allocate. Another test points the sound output at a
 * server that does not exist and expects a silent clock instead.
 */
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ToneFixtures.h"
#include "audio/CDecodedTrack.h"
#include "audio/CMusic.h"

namespace {

// Atomic because operator new may run on several threads at once. Both are initialised at compile
// time, so allocations made while other globals are being constructed find them ready.
std::atomic<bool> countingAllocations{false};
std::atomic<int> allocations{0};

// Sets an environment variable for the lifetime of the object, then puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const std::string &value) : name(name)
    {
        const char *old = std::getenv(name);
        hadValue = old != nullptr;
        // Copied before setenv, which may invalidate the string getenv returned. hadValue keeps an
        // unset variable apart from one set to an empty string, so the destructor can restore
        // either.
        if (old)
            previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (hadValue)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char *name;
    bool hadValue;
    std::string previous;
};

const std::string kStereo = ToneFixtures::path("tones_44100_stereo_cbr.mp3");
const std::string kMono22050 = ToneFixtures::path("tones_22050_mono_cbr.mp3");

int heardBin(CMusic &music)
{
    return ToneFixtures::peakBin(music.getSpectrum(), CMusic::kSpectrumBins);
}

float loudestBin(CMusic &music)
{
    // In an all-zero spectrum peakBin stays at bin 0, so a result of 0 means that no bin holds
    // anything.
    const float *spectrum = music.getSpectrum();
    return spectrum[ToneFixtures::peakBin(spectrum, CMusic::kSpectrumBins)];
}

}  // namespace

void *operator new(std::size_t size)
{
    if (countingAllocations)
        ++allocations;
    // A request for zero bytes must still yield a non-null pointer, which malloc(0) does not
    // promise.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Kept out of line: inlined into a caller that also sees the replaced new, std::free makes the compiler warn of a
// mismatched pair that this file itself makes matching.
__attribute__((noinline)) void operator delete(void *p) noexcept
{
    std::free(p);
}

__attribute__((noinline)) void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

TEST(MusicPlayback, SeekPlacesTheHeardPositionAndSpectrumInEveryFormat)
{
    CMusic music;
    for (const ToneFixtures::Format &format : ToneFixtures::kFormats) {
        SCOPED_TRACE(format.file);
        music.open(ToneFixtures::path(format.file).c_str());
        music.play(0);
        for (int ms : {5500, 2250, 8999}) {
            // The clock is read before the seek and again after the position, so elapsed covers
            // all the time the music could have advanced. One more millisecond on each side allows
            // for rounding.
            const Uint32 before = SDL_GetTicks();
            music.setTime(ms);
            const int position = music.getPosition();
            const int elapsed = static_cast<int>(SDL_GetTicks() - before);
            EXPECT_GE(position, ms - 1) << "seek to " << ms;
            EXPECT_LE(position, ms + elapsed + 1) << "seek to " << ms;
            // 8999 / 1000 is 8, so a seek to one millisecond before a change must still show the
            // old tone, at bin 20 + 8 * 8 = 84.
            EXPECT_EQ(heardBin(music), ToneFixtures::binOfSecond(ms / 1000)) << "seek to " << ms;
        }
    }
}

TEST(MusicPlayback, StopHoldsThePositionAndPlayResumesWhereAsked)
{
    CMusic music;
    music.open(kStereo.c_str());
    music.play(1000);
    SDL_Delay(200);
    music.stop();
    const int stoppedAt = music.getPosition();
    EXPECT_GE(stoppedAt, 1150);
    EXPECT_LT(stoppedAt, 1600);
    SDL_Delay(100);
    EXPECT_EQ(music.getPosition(), stoppedAt);
    EXPECT_EQ(loudestBin(music), 0.0f) << "nothing is heard while stopped";
    EXPECT_EQ(music.getBand(1), 0.0f);

    for (int ms : {3200, 0, 7600}) {
        music.play(ms);
        SDL_Delay(60);
        const int position = music.getPosition();
        EXPECT_GE(position, ms + 40) << "play(" << ms << ")";
        // The upper limit also keeps the position inside the second that play asked for: 7600 +
        // 400 is 8000, where the next tone starts.
        EXPECT_LT(position, ms + 400) << "play(" << ms << ")";
        EXPECT_EQ(heardBin(music), ToneFixtures::binOfSecond(ms / 1000)) << "play(" << ms << ")";
        music.stop();
    }
}

TEST(MusicPlayback, PastTheEndIsSilenceWhileTheClockRuns)
{
    CMusic music;
    music.open(kStereo.c_str());
    music.play(12000);
    SDL_Delay(100);
    EXPECT_GE(music.getPosition(), 12080);
    EXPECT_EQ(loudestBin(music), 0.0f);
    // Seeking back inside the ten-second track must bring the sound back without another play.
    music.setTime(9500);
    SDL_Delay(50);
    EXPECT_EQ(heardBin(music), ToneFixtures::binOfSecond(9));
}

TEST(MusicPlayback, MonoAt22050PlaysAtTheRightSpeed)
{
    CMusic music;
    music.open(kMono22050.c_str());
    music.play(0);  // may wait for the background decoder to reach a second past the start
    // Taken only after play returns, so that any wait for the decoder does not count as playing
    // time.
    const Uint32 start = SDL_GetTicks();
    SDL_Delay(2000);
    const int position = music.getPosition();
    const int elapsed = static_cast<int>(SDL_GetTicks() - start);
    EXPECT_NEAR(position, elapsed, 50);
    // At 2000 ms the tone is just changing, so the bin is read at about 2300 ms, where second 2
    // gives 20 + 8 * 2 = 36.
    SDL_Delay(300);  // well inside the third second's tone
    EXPECT_EQ(heardBin(music), ToneFixtures::binOfSecond(2));
}

TEST(MusicPlayback, FrameCallsAllocateNothing)
{
    CMusic music;
    music.open(kStereo.c_str());
    music.play(500);
    // Counting starts after open and play, which are free to allocate, and ends before the
    // expectations, which may allocate too. In between, an operator new call on any thread counts,
    // the audio callback's included.
    allocations = 0;
    countingAllocations = true;
    float sum = 0.0f;
    for (int frame = 0; frame < 100; ++frame) {
        music.update(frame * 16);
        sum += music.getBand(frame % kBandCount) + static_cast<float>(music.getBeat() + music.getPosition());
        SDL_Delay(2);  // lets the audio callback run meanwhile
    }
    countingAllocations = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(sum, 0.0f);
}

TEST(MusicOutput, WithoutADeviceTheMusicRunsOnASilentClockAndSaysSoOnce)
{
    // Both variables must be set before open, which reads them when it brings up the device. They
    // are declared before music, so they are restored only after it has been destroyed.
    ScopedEnv backend("ZORV_SOUND", "pulse");
    ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/zorv-test-socket");
    testing::internal::CaptureStderr();
    CMusic music;
    music.open(kStereo.c_str());  // the device opens with the track
    const std::string said = testing::internal::GetCapturedStderr();
    // Exactly one newline means one line of output: the fallback is reported, and not repeated.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("no sound"), std::string::npos) << said;
    EXPECT_STREQ(music.getSoundPath(), "silent");

    music.play(0);
    music.setTime(5500);
    SDL_Delay(200);
    EXPECT_NEAR(music.getPosition(), 5700, 50);
    EXPECT_EQ(heardBin(music), ToneFixtures::binOfSecond(5));
    EXPECT_GT(music.getBand(18), 0.1f) << "band 18 holds bins 58 to 67, the tone is on bin 60";
}
