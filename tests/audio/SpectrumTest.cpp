/*
 * Feeds generated sines and silence to CSpectrum and checks the scale of its output: a sine
 * centred on a bin reads its own amplitude there, whatever its level, and silence reads exactly
 * zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/CSpectrum.h"
#include "ToneFixtures.h"

namespace {

std::vector<float> sine(double bin, float amplitude)
{
    std::vector<float> samples(CSpectrum::kWindow);
    for (int i = 0; i < CSpectrum::kWindow; ++i)
        samples[static_cast<size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2.0 * 3.141592653589793 * bin * i / CSpectrum::kWindow + 0.3));
    return samples;
}

}  // namespace

TEST(Spectrum, FullScaleSineOnABinCentreReadsOneThere)
{
    static_assert(CSpectrum::kBins >= 512, "the bands read up to bin 429");
    CSpectrum spectrum;
    // A Hann window spreads a centred sine to one bin on each side at half height. Bin 2 is the
    // lowest where the neighbour checked, bin 1, is clear of the spread from the mirrored negative
    // frequency.
    for (int bin : {2, 7, 100, 429, 500}) {
        const std::vector<float> samples = sine(bin, 1.0f);
        float magnitudes[CSpectrum::kBins];
        spectrum.analyse(samples.data(), magnitudes);
        EXPECT_NEAR(magnitudes[bin], 1.0f, 1e-3f) << "bin " << bin;
        EXPECT_NEAR(magnitudes[bin - 1], 0.5f, 1e-3f) << "Hann neighbour of bin " << bin;
        const int far = bin >= 3 ? bin - 3 : bin + 3;  // below bin 3 the far side lies above
        EXPECT_LT(magnitudes[far], 1e-3f) << "far from bin " << bin;
        EXPECT_EQ(ToneFixtures::peakBin(magnitudes, CSpectrum::kBins), bin);
    }
}

TEST(Spectrum, ScalesWithAmplitudeAndSilenceIsZero)
{
    CSpectrum spectrum;
    float magnitudes[CSpectrum::kBins];
    spectrum.analyse(sine(7, 0.25f).data(), magnitudes);
    EXPECT_NEAR(magnitudes[7], 0.25f, 1e-3f);
    // Analysed with the same object straight after a tone, so anything left over from the previous
    // call would show up.
    const std::vector<float> silence(CSpectrum::kWindow, 0.0f);
    spectrum.analyse(silence.data(), magnitudes);
    for (int j = 0; j < CSpectrum::kBins; ++j)
        ASSERT_EQ(magnitudes[j], 0.0f) << "bin " << j;
}
