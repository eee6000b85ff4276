/*
 * Reduces each frame to block means, feeds them to per-block transition counters and keeps the
 * frame numbers of recent transitions. From these it derives a flash rate and a flashing area
 * after every frame, searches the same luminance picture for stripes, and raises the worst figures
 * of the current second. Frames must come in playing order, since the counters and windows carry
 * over from one to the next; the limits are applied to the collected seconds at the end.
 */
#include "CScreening.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kBlockRows = 16;         // blocks down the picture; across, as many as keep them square
constexpr float kFlashChange = 0.1f;   // relative luminance of a general transition (at least)
constexpr float kDarkLimit = 0.8f;     // the darker state of a general transition lies below this
constexpr float kRedChange = 20.0f;    // red measure of a red transition (more than)
constexpr float kNoDarkLimit = 1e9f;   // red transitions have no darker-state condition
constexpr int kSecondsPerMinute = 60;
constexpr float kPercent = 100.0f;

}  // namespace

// The window is a whole number of frames, at least one: 29.97 frames a second gives 30.
CScreening::CScreening(int width, int height, double fps, float areaLimit)
    : width(width), height(height), window(std::max(1, static_cast<int>(std::lround(fps)))), fps(fps),
      areaLimit(areaLimit), patterns(width, height), luminance(static_cast<size_t>(width) * height)
{
    const int rows = std::min(kBlockRows, height);
    // For 1920 x 1080, 16 rows give 16 * 1920 / 1080 = 28.4, so 28 columns.
    const int columns = std::max(1, std::min(width, static_cast<int>(std::lround(rows * double(width) / height))));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Neighbours compute their shared edge from the same product, so the blocks tile the
            // picture without gap or overlap even when the size does not divide evenly, and their
            // weights add up to 1.
            const int x0 = c * width / columns, x1 = (c + 1) * width / columns;
            const int y0 = r * height / rows, y1 = (r + 1) * height / rows;
            blocks.push_back(Block{x0, x1, y0, y1, float(x1 - x0) * (y1 - y0) / (float(width) * height),
                                   CTransitionCounter(kFlashChange, false, kDarkLimit),
                                   CTransitionCounter(kRedChange, true, kNoDarkLimit), {}, {}});
        }
    counts.resize(blocks.size());
}

void CScreening::addFrame(const std::uint8_t *rgb)
{
    for (size_t i = 0; i < luminance.size(); ++i)
        luminance[i] = levels.luminance(rgb + 3 * i);
    for (Block &b : blocks) {
        double sumY = 0, sumRed = 0;
        for (int y = b.y0; y < b.y1; ++y) {
            const float *row = luminance.data() + static_cast<size_t>(y) * width;
            const std::uint8_t *pixels = rgb + 3 * (static_cast<size_t>(y) * width);
            for (int x = b.x0; x < b.x1; ++x) {
                sumY += row[x];
                sumRed += levels.redness(pixels + 3 * x);
            }
        }
        const double n = double(b.x1 - b.x0) * (b.y1 - b.y0);
        if (b.general.feed(static_cast<float>(sumY / n)))
            b.generalAt.push_back(frames);
        if (b.red.feed(static_cast<float>(sumRed / n)))
            b.redAt.push_back(frames);
        // With a window of 30, frame 30 drops a transition at frame 0 and keeps those from 1 to
        // 30. The numbers are pushed in rising order, so checking the front is enough.
        while (!b.generalAt.empty() && b.generalAt.front() <= frames - window)
            b.generalAt.pop_front();
        while (!b.redAt.empty() && b.redAt.front() <= frames - window)
            b.redAt.pop_front();
    }
    // The window may reach back into the previous second; its figures count for the second of its
    // last frame.
    Second &second = secondOf(frames);
    float rate, area;
    rateOf(false, &rate, &area);
    second.flashRate = std::max(second.flashRate, rate);
    second.flashArea = std::max(second.flashArea, area);
    rateOf(true, &rate, &area);
    second.redRate = std::max(second.redRate, rate);
    second.redArea = std::max(second.redArea, area);
    const CPatternFinder::Result found = patterns.find(luminance.data());
    // Smaller patterns are left out here, because the area limit is not tested again when the
    // seconds are judged.
    if (found.area >= areaLimit) {
        second.pairs = std::max(second.pairs, found.pairs);
        second.patternArea = std::max(second.patternArea, found.area);
    }
    ++frames;
}

void CScreening::rateOf(bool red, float *rate, float *area)
{
    for (size_t i = 0; i < blocks.size(); ++i)
        counts[i] = {static_cast<int>(red ? blocks[i].redAt.size() : blocks[i].generalAt.size()), blocks[i].weight};
    // With the busiest blocks first, the rate is that of the block at which the summed weight
    // reaches the area limit. For a limit of 0.25 and blocks of weight 0.1 with 8, 7, 6 and 2
    // transitions, the third block reaches it, so the rate is 3.0; only the first two exceed three
    // flashes, so the area is 0.2.
    std::sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // A flash is a pair of transitions; the window is one second long.
    *rate = 0;
    *area = 0;
    float covered = 0;
    for (const auto &[transitions, weight] : counts) {
        const float flashes = transitions / 2.0f;
        if (flashes > kMaxFlashes)
            *area += weight;
        covered += weight;
        if (covered >= areaLimit && *rate == 0)
            *rate = flashes;
    }
}

CScreening::Second &CScreening::secondOf(int frame)
{
    // Each entry's position equals its index, so skipped seconds are filled with zeros when the
    // rate is below one frame a second. The returned reference holds only until the list grows
    // again.
    const int index = static_cast<int>(frame / fps);
    while (static_cast<int>(seconds.size()) <= index)
        seconds.push_back(Second{static_cast<int>(seconds.size()), 0, 0, 0, 0, 0, 0});
    return seconds[index];
}

const std::vector<CScreening::Second> &CScreening::finish()
{
    // Rebuilt from all seconds on each call, so a repeated call does not list a second twice.
    beyond.clear();
    for (const Second &s : seconds)
        if (s.flashes() || s.redFlashes() || s.pattern())
            beyond.push_back(s);
    return beyond;
}

std::string CScreening::describe(const Second &s, float areaLimit)
{
    char line[512];
    int used = std::snprintf(line, sizeof line, "%d:%02d", s.index / kSecondsPerMinute, s.index % kSecondsPerMinute);
    // Appends at the end of the text so far; used moves on by the length written.
    auto add = [&](const char *format, auto... values) {
        used += std::snprintf(line + used, sizeof line - used, format, values...);
    };
    const char *separator = " ";
    if (s.flashes()) {
        add("%sflashes %.1f a second over %.0f%% of the picture, %.0f%% beyond 3 a second", separator, s.flashRate,
            areaLimit * kPercent, s.flashArea * kPercent);
        separator = "; ";
    }
    if (s.redFlashes()) {
        add("%sred flashes %.1f a second over %.0f%% of the picture, %.0f%% beyond 3 a second", separator, s.redRate,
            areaLimit * kPercent, s.redArea * kPercent);
        separator = "; ";
    }
    if (s.pattern())
        add("%spattern of %d light-dark pairs over %.0f%% of the picture (at most 5 pairs)", separator, s.pairs,
            s.patternArea * kPercent);
    return line;
}
