// The screening tool on synthetic clips whose verdicts follow from the published definitions alone: a flash is
// a pair of opposing changes of 0.1 relative luminance (darker state below 0.8), more than three a second
// over a quarter of the picture is beyond the limit; saturated red is R / (R + G + B) >= 0.8 with a change of
// (R - G - B) x 320 above 20; stripes of more than five light-dark pairs over a quarter are a pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/PngFixture.h"

namespace {

constexpr int kWidth = 128;      // px of the synthetic clips
constexpr int kHeight = 64;      // px
constexpr int kFps = 60;         // frames a second
constexpr int kSeconds = 3;      // length of the flashing clips
constexpr int kWhite = 255;      // 8-bit level

struct Rgb
{
    std::uint8_t r, g, b;
};
using Painter = std::function<Rgb(int frame, int x, int y)>;

// The sRGB level whose linear value is linear (the inverse of the sRGB curve, computed here, not by the tool).
int srgbLevel(double linear)
{
    const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(c * kWhite));
}

double linearOf(int level)
{
    const double c = level / double(kWhite);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Writes frames x kWidth x kHeight raw RGB frames painted by paint; the file's path.
std::string writeClip(const std::string &name, int frames, const Painter &paint)
{
    const std::string path = PngFixture::scratchPath(name + ".rgb");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(frames) * kWidth * kHeight * 3);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb c = paint(f, x, y);
                bytes.insert(bytes.end(), {c.r, c.g, c.b});
            }
    PngFixture::writeBytes(path, bytes);
    return path;
}

struct Verdict
{
    int status;                // the tool's exit status
    std::string report;        // what it printed
    std::set<int> seconds;     // the seconds it named as beyond a limit
};

Verdict screen(const std::string &arguments)
{
    const std::string command = std::string("'") + ZORV_BINARY_DIR + "/tools/flashcheck/flashcheck' " + arguments;
    Verdict v{-1, "", {}};
    std::FILE *out = popen(command.c_str(), "r");
    if (!out)
        return v;
    char line[1024];
    while (std::fgets(line, sizeof line, out)) {
        v.report += line;
        int minutes = 0, seconds = 0;
        if (std::sscanf(line, "%d:%d", &minutes, &seconds) == 2)
            v.seconds.insert(minutes * 60 + seconds);
    }
    const int status = pclose(out);
    v.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return v;
}

Verdict screenRaw(const std::string &path)
{
    return screen("--raw " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " --fps " +
                  std::to_string(kFps) + " '" + path + "'");
}

// Light in the first half of every period of a flash at hertz, dark in the second.
bool lightAt(int frame, double hertz, int fps = kFps)
{
    return std::fmod(frame * hertz / fps, 1.0) < 0.5;
}

Rgb grey(int level)
{
    const auto l = static_cast<std::uint8_t>(level);
    return Rgb{l, l, l};
}

struct FlashCase
{
    const char *name;
    double hertz;
    double share;      // of the picture's width that flashes (full height)
    Rgb light;         // the light state; the dark one is black
    bool beyond;       // the definitions' verdict
    const char *why;   // what the report names when beyond
};

}  // namespace

TEST(FlashCheck, FlashesCountByRateAreaAndRed)
{
    const Rgb red = Rgb{150, 0, 0};
    // A grey whose luminance change from black equals the red's: 0.2126 x linear(150) (below 0.1).
    const int sameChange = srgbLevel(0.2126 * linearOf(red.r));
    ASSERT_LT(0.2126 * linearOf(red.r), 0.1);
    ASSERT_GT(linearOf(red.r) * 320, 20);
    const FlashCase cases[] = {
        {"full screen 2 Hz", 2, 1.0, grey(kWhite), false, ""},
        {"full screen 4 Hz", 4, 1.0, grey(kWhite), true, "flashes"},
        {"a fifth at 4 Hz", 4, 1.0 / 5, grey(kWhite), false, ""},
        {"a third at 4 Hz", 4, 1.0 / 3, grey(kWhite), true, "flashes"},
        {"saturated red at 4 Hz", 4, 1.0, red, true, "red flashes"},
        {"grey of the red's luminance change at 4 Hz", 4, 1.0, grey(sameChange), false, ""},
    };
    for (const FlashCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int edge = static_cast<int>(std::lround(c.share * kWidth));
        const std::string clip = writeClip("flash", kSeconds * kFps, [&](int f, int x, int) {
            return x < edge && lightAt(f, c.hertz) ? c.light : grey(0);
        });
        const Verdict v = screenRaw(clip);
        EXPECT_EQ(v.status, c.beyond ? 1 : 0) << v.report;
        if (c.beyond) {
            EXPECT_EQ(v.seconds, (std::set<int>{0, 1, 2})) << v.report;
            EXPECT_NE(v.report.find(c.why), std::string::npos) << v.report;
            EXPECT_EQ(v.report.find("pattern"), std::string::npos) << v.report;
        } else {
            EXPECT_TRUE(v.seconds.empty()) << v.report;
        }
    }
}

TEST(FlashCheck, StripesAndChecksCountAsPatterns)
{
    struct PatternCase
    {
        const char *name;
        int pairs;       // light-dark pairs of vertical stripes over the left half
        bool beyond;
    };
    const PatternCase cases[] = {{"six pairs over half", 6, true}, {"two pairs over half", 2, false}};
    for (const PatternCase &c : cases) {
        SCOPED_TRACE(c.name);
        const double stripe = kWidth / 2.0 / (2 * c.pairs);  // px
        const std::string clip = writeClip("stripes", kFps, [&](int, int x, int) {
            return x < kWidth / 2 && static_cast<int>(x / stripe) % 2 == 0 ? grey(kWhite) : grey(0);
        });
        const Verdict v = screenRaw(clip);
        EXPECT_EQ(v.status, c.beyond ? 1 : 0) << v.report;
        EXPECT_EQ(v.report.find("flashes"), std::string::npos) << v.report;
        if (c.beyond) {
            EXPECT_NE(v.report.find("pattern of 6 light-dark pairs"), std::string::npos) << v.report;
        }
    }

    // A full-screen checkerboard of 8 px checks sliding one pixel a frame to the right.
    constexpr int kCheck = 8;  // px
    const std::string moving = writeClip("checks", kFps, [&](int f, int x, int y) {
        return ((x - f) / kCheck + y / kCheck + 1000) % 2 ? grey(kWhite) : grey(0);
    });
    const Verdict v = screenRaw(moving);
    EXPECT_EQ(v.status, 1) << v.report;
    EXPECT_NE(v.report.find("pattern of"), std::string::npos) << v.report;
}

// Through ffmpeg: an H.264 clip at 30 frames a second is screened at its own rate.
TEST(FlashCheck, VideoIsScreenedAtItsOwnFrameRate)
{
    constexpr int kVideoFps = 30;
    for (const double hertz : {2.0, 4.0}) {
        SCOPED_TRACE(hertz);
        const std::string raw = writeClip("video", kSeconds * kVideoFps, [&](int f, int, int) {
            return lightAt(f, hertz, kVideoFps) ? grey(kWhite) : grey(0);
        });
        const std::string video = PngFixture::scratchPath("flash.mp4");
        const std::string encode = "ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s " + std::to_string(kWidth) + "x" +
                                   std::to_string(kHeight) + " -r " + std::to_string(kVideoFps) + " -i '" + raw +
                                   "' -c:v libx264 -preset ultrafast -crf 16 -pix_fmt yuv420p '" + video + "'";
        ASSERT_EQ(std::system(encode.c_str()), 0);
        const Verdict v = screen("'" + video + "'");
        EXPECT_EQ(v.status, hertz > 3 ? 1 : 0) << v.report;
        EXPECT_NE(v.report.find("at 30 fps"), std::string::npos) << v.report;
        EXPECT_NE(v.report.find(std::to_string(kSeconds * kVideoFps) + " frames"), std::string::npos) << v.report;
    }
}

TEST(FlashCheck, UnreadableClipIsNoVerdict)
{
    const std::string notVideo = PngFixture::scratchPath("not-a-video.mp4");
    PngFixture::writeBytes(notVideo, {1, 2, 3});
    EXPECT_EQ(screen("'" + notVideo + "' 2>/dev/null").status, 2);
}
