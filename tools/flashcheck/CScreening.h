#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "CLuminance.h"
#include "CPatternFinder.h"
#include "CTransitionCounter.h"

// Screens a clip frame by frame against the limits for flashing and patterns. The picture is cut into
// blocks; each block's mean relative luminance and mean red measure are followed over time. A flash is a
// pair of opposing transitions; a second is beyond the limit when, in a one-second window ending in it,
// blocks covering the area limit or more each flash more than three times (general or red flashes), or when
// one of its frames holds regular stripes of more than five light-dark pairs over the area limit.
class CScreening
{
public:
    // One second of the clip that is beyond a limit, with the worst figures of its windows and frames.
    struct Second
    {
        int index;            // seconds from the clip's start
        float flashRate;      // general flashes a second reached by the area limit's worth of blocks
        float flashArea;      // fraction of the picture flashing more than kMaxFlashes a second
        float redRate;        // the same for red flashes
        float redArea;
        int pairs;            // the most light-dark pairs of a pattern in its frames
        float patternArea;    // fraction of the picture a pattern covered, the most of its frames
        bool flashes() const { return flashRate > kMaxFlashes; }
        bool redFlashes() const { return redRate > kMaxFlashes; }
        bool pattern() const { return pairs > CPatternFinder::kMaxPairs && patternArea > 0; }
    };

    // A clip of width x height px at fps frames a second; areaLimit: the fraction of the picture from which
    // flashing or a pattern counts.
    CScreening(int width, int height, double fps, float areaLimit);

    // The next frame, top row first, 3 bytes a pixel (R, G, B).
    void addFrame(const std::uint8_t *rgb);
    // Ends the clip; the seconds beyond a limit, in order.
    const std::vector<Second> &finish();
    int getFrames() const { return frames; }

    // "m:ss" and what is beyond the limits in that second, one line.
    static std::string describe(const Second &second, float areaLimit);

    static constexpr float kMaxFlashes = 3.0f;  // flashes a second allowed

private:
    struct Block
    {
        int x0, x1, y0, y1;  // px, the half-open rectangle
        float weight;        // its fraction of the picture
        CTransitionCounter general, red;
        std::deque<int> generalAt, redAt;  // frames of the transitions still inside the window
    };
    // The flash rate the area limit's worth of blocks reaches, and the fraction flashing beyond the limit,
    // from the transitions per block in the window.
    void rateOf(bool red, float *rate, float *area);
    Second &secondOf(int frame);

    int width, height;
    int window;          // frames in one second
    double fps;
    float areaLimit;
    CLuminance levels;
    CPatternFinder patterns;
    std::vector<Block> blocks;
    std::vector<float> luminance;  // the current frame, width x height
    std::vector<std::pair<int, float>> counts;  // scratch: transitions and weight per block
    std::vector<Second> seconds;   // every second so far; finish() keeps those beyond a limit
    std::vector<Second> beyond;
    int frames = 0;
};
