#include <gtest/gtest.h>

#include "ToneFixtures.h"
#include "audio/CBandMeter.h"
#include "audio/CDecodedTrack.h"
#include "audio/CMusic.h"

// An offline render never plays the music: once it follows the timeline, the spectrum and bands are
// those of the decoded track at the time handed to update, exactly as the offline band meter reads them.
TEST(MusicFollowingTimeline, SpectrumAndBandsAreTheTracksAtTheTimelineTime)
{
    const std::string file = ToneFixtures::path(ToneFixtures::kFormats[0].file);
    CDecodedTrack track;
    ASSERT_TRUE(track.load(file.c_str()));
    CBandMeter meter(track);
    CMusic music;
    music.open(file.c_str());
    music.followTimeline();

    const int times[] = {500, 3500, 3100, 7250, 9900, 1200};  // ms; a step back too, as after a seek
    for (const int ms : times) {
        music.update(ms);
        EXPECT_EQ(music.getPosition(), ms);
        EXPECT_EQ(ToneFixtures::peakBin(music.getSpectrum(), CMusic::kSpectrumBins),
                  ToneFixtures::binOfSecond(ms / 1000)) << ms << " ms";
        const float *expected = meter.levelsAt(ms);
        for (int b = 0; b < kBandCount; ++b)
            ASSERT_FLOAT_EQ(music.getBand(b), expected[b]) << ms << " ms, band " << b;
    }
}
