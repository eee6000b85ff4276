// Shows how the scenes will pulse with a music file: band 1 and band 6 every 20 ms, as text, as a PNG
// plot, and as statistics per beat of the show's 120 bpm clock.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CPlotImage.h"
#include "PlotPalette.h"
#include "audio/CBandMeter.h"
#include "audio/CDecodedTrack.h"

namespace {

constexpr int kStep = 20;              // ms between points
constexpr int kBeat = 500;             // ms, the show's beat
constexpr int kBar = 2000;             // ms
constexpr int kKickBand = 1;           // band read by the scenes, bin 2 (86 Hz)
constexpr int kPunchBand = 6;          // band read by the scenes, bin 7 (301 Hz)
constexpr int kRiseWindow = 80;        // ms after a beat in which band 6 must rise
constexpr int kRiseLevel = 10;         // hundredths: band 6 level that counts as risen
constexpr int kFallDelay = kBeat / 4;  // ms after the beat at which band 6 must have fallen
constexpr int kFallLevel = 5;          // hundredths
constexpr int kPeakWindow = 120;       // ms after a beat searched for band 1's peak
constexpr int kScanStep = 10;          // ms between looks inside those windows

constexpr int kRowMs = 20000;          // ms of music per plot row
constexpr int kMargin = 40;            // px left of the plot
constexpr int kStripHeight = 70;       // px per band
constexpr int kRowGap = 18;            // px between rows
constexpr CPlotImage::Colour kBackground = PlotPalette::kBackground;
constexpr CPlotImage::Colour kBarLine = {70, 70, 80};
constexpr CPlotImage::Colour kBeatLine = {36, 36, 44};
constexpr CPlotImage::Colour kThreshold = {110, 60, 60};
constexpr CPlotImage::Colour kKickColour = PlotPalette::kFirstSeries;
constexpr CPlotImage::Colour kPunchColour = PlotPalette::kSecondSeries;
constexpr CPlotImage::Colour kLabel = {180, 180, 190};

struct Series {
    std::vector<float> kick;   // band 1 per point
    std::vector<float> punch;  // band 6 per point
};

Series measure(CBandMeter &meter, int lengthMs)
{
    Series s;
    for (int ms = 0; ms <= lengthMs; ms += kStep) {
        const float *levels = meter.levelsAt(ms);
        s.kick.push_back(levels[kKickBand]);
        s.punch.push_back(levels[kPunchBand]);
    }
    return s;
}

// Per-beat statistics printed to standard output.
void beatStatistics(CBandMeter &meter, int lengthMs)
{
    int beats = 0;
    int pulsing = 0;
    std::vector<float> peaks;
    for (int beat = 0; beat < lengthMs; beat += kBeat) {
        float rise = 0.0f;
        for (int t = beat; t <= beat + kRiseWindow; t += kScanStep)
            rise = std::max(rise, meter.levelsAt(t)[kPunchBand]);
        const float after = meter.levelsAt(beat + kFallDelay)[kPunchBand];
        float peak = 0.0f;
        for (int t = beat; t <= beat + kPeakWindow; t += kScanStep)
            peak = std::max(peak, meter.levelsAt(t)[kKickBand]);
        ++beats;
        if (rise >= kRiseLevel / 100.0f && after < kFallLevel / 100.0f)
            ++pulsing;
        peaks.push_back(peak);
    }
    std::sort(peaks.begin(), peaks.end(), [](float a, float b) { return a > b; });
    const size_t tenth = std::max<size_t>(1, peaks.size() / 10);
    std::printf("beats: %d\n", beats);
    std::printf("band 6 >= 0.%02d within %d ms and < 0.%02d at +%d ms: %d beats (%.1f %%)\n", kRiseLevel,
                kRiseWindow, kFallLevel, kFallDelay, pulsing, beats ? 100.0 * pulsing / beats : 0.0);
    if (!peaks.empty())
        std::printf("band 1 peak per beat: strongest tenth >= %.3f, median %.3f, max %.3f\n", peaks[tenth - 1],
                    peaks[peaks.size() / 2], peaks.front());
}

void plot(const Series &s, int lengthMs, const std::string &path)
{
    const int pointsPerRow = kRowMs / kStep;
    const int rows = (lengthMs + kRowMs - 1) / kRowMs;
    const int rowHeight = 2 * kStripHeight + kRowGap;
    CPlotImage image(kMargin + pointsPerRow + 10, rows * rowHeight + kRowGap, kBackground);
    for (int r = 0; r < rows; ++r) {
        const int top = kRowGap + r * rowHeight;
        image.number(4, top + 2, r * kRowMs / 1000, 2, kLabel);
        for (int ms = 0; ms < kRowMs; ms += kBeat) {
            const CPlotImage::Colour c = ms % kBar == 0 ? kBarLine : kBeatLine;
            image.column(kMargin + ms / kStep, top, top + 2 * kStripHeight - 1, c);
        }
        const int kickBase = top + kStripHeight - 1;
        const int punchBase = top + 2 * kStripHeight - 1;
        image.row(kMargin, kMargin + pointsPerRow, kickBase - static_cast<int>(0.5f * (kStripHeight - 1)), kThreshold);
        image.row(kMargin, kMargin + pointsPerRow, punchBase - static_cast<int>(0.1f * (kStripHeight - 1)), kThreshold);
        for (int p = 0; p < pointsPerRow; ++p) {
            const size_t i = static_cast<size_t>(r * pointsPerRow + p);
            if (i >= s.kick.size())
                break;
            image.column(kMargin + p, kickBase, kickBase - static_cast<int>(s.kick[i] * (kStripHeight - 1)),
                         kKickColour);
            image.column(kMargin + p, punchBase, punchBase - static_cast<int>(s.punch[i] * (kStripHeight - 1)),
                         kPunchColour);
        }
    }
    if (!image.save(path))
        std::fprintf(stderr, "bandplot: cannot write %s\n", path.c_str());
}

}  // namespace

int main(int argc, char *argv[])
{
    const char *input = nullptr;
    const char *png = nullptr;
    bool print = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else if (std::strcmp(argv[i], "--print") == 0)
            print = true;
        else
            input = argv[i];
    }
    if (!input) {
        std::fprintf(stderr, "usage: %s MUSIC.mp3 [--print] [--png PLOT.png]\n", argv[0]);
        return 2;
    }
    CDecodedTrack track;
    if (!track.load(input)) {
        std::fprintf(stderr, "bandplot: cannot decode %s\n", input);
        return 1;
    }
    const int lengthMs = static_cast<int>(track.getFrameCount() * 1000 / kOutputRate);
    CBandMeter meter(track);
    const Series series = measure(meter, lengthMs);
    if (print) {
        std::printf("# ms band1 band6\n");
        for (size_t i = 0; i < series.kick.size(); ++i)
            std::printf("%d %.4f %.4f\n", static_cast<int>(i) * kStep, series.kick[i], series.punch[i]);
    }
    std::printf("%s: %d ms, source %d Hz, %d channel(s)\n", input, lengthMs, track.getSourceRate(),
                track.getSourceChannels());
    beatStatistics(meter, lengthMs);
    if (png)
        plot(series, lengthMs, png);
    return 0;
}
