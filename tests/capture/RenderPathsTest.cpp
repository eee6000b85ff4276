#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/CPngLoader.h"
#include "engine/CRenderPath.h"

// The fast render path draws the show's pictures: the show is captured at a table of moments once on
// each path, each in its own process so both see the same history (same frames, same music), and the
// render areas are compared. Run it by hand to see the figures of every moment:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tests/test_capture --gtest_filter='RenderPaths.*'
// ZORV_PATHS_AT=MS[,MS...] compares those moments instead of the table.
namespace {

constexpr int kFps = 25;        // frames per second of show time in the captures
constexpr int kLeadMs = 240;    // ms of show drawn before each moment, after a seek
constexpr int kWorst = 1;       // 8-bit levels no channel may differ by: the whole show equal to a level
// Except the glowcube room's knot tube: llvmpipe splits each of its folded quads along the diagonal that
// the vertices drawn earlier in the process decide (QuadSplitTest), so on either path any change
// upstream moves up to 0.4 % of the pixels by up to a layer of the tube and its glow.
constexpr double kQuadSplitShare = 0.01;  // share of pixels that may differ there, by any amount
constexpr int kKnotFrom = 76000;   // ms of timeline time, the knot tube's first moment
constexpr int kKnotUntil = 84000;  // ms of timeline time, its last

struct Moment
{
    int ms;  // timeline time
    const char *what;
};

// Every script node, both glowcube variants, the room's knot, flashes, credits on screen and the closing logo.
constexpr Moment kMoments[] = {
    {8400, "landscape, first credit after a camera cut"},
    {20000, "landscape, pulse and letter layer"},
    {32100, "landscape, camera cut flash and credits"},
    {44000, "partiklar, text images and radial blur"},
    {66000, "glowcube room"},
    {78000, "glowcube room, knot"},
    {80000, "glowcube room, knot"},
    {82000, "glowcube room, knot"},
    {86000, "glowcube room, third figure"},
    {94000, "schack"},
    {104100, "schack, ice flash"},
    {110000, "glowcube tunnel"},
    {118000, "glowcube tunnel"},
    {128000, "twist, title"},
    {138100, "twist, title-phase flash"},
    {152500, "twist, closing credits"},
    {178000, "partiklar, closing logo"},
};

// The table, or the moments ZORV_PATHS_AT lists.
std::vector<Moment> moments()
{
    const char *chosen = std::getenv("ZORV_PATHS_AT");
    if (!chosen || !*chosen)
        return std::vector<Moment>(std::begin(kMoments), std::end(kMoments));
    std::vector<Moment> list;
    for (const char *item = chosen; *item;) {
        list.push_back(Moment{std::atoi(item), "chosen moment"});
        const char *comma = std::strchr(item, ',');
        item = comma ? comma + 1 : item + std::strlen(item);
    }
    return list;
}

std::string framePath(const std::filesystem::path &dir, int ms)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", ms);
    return (dir / name).string();
}

// Captures every moment on one path into dir, at the render size named (empty: the default); the program's exit
// status.
int capture(RenderMode mode, const std::filesystem::path &dir, const std::vector<Moment> &list,
            const std::string &renderSize = "")
{
    std::string at;
    for (const Moment &m : list)
        at += (at.empty() ? "" : ",") + std::to_string(m.ms);
    const std::string command = std::string("cd '") + ZORV_SOURCE_DIR + "' && ZORV_RENDER=" + CRenderPath::name(mode) +
                                " '" + ZORV_BINARY_DIR + "/zorv' --capture-frames '" + dir.string() + "' --fps " +
                                std::to_string(kFps) + " --lead " + std::to_string(kLeadMs) + " --at " + at +
                                (renderSize.empty() ? "" : " --render-size " + renderSize) + " > '" +
                                dir.string() + ".log' 2>&1";
    return std::system(command.c_str());
}

// What a capture printed, for the failure message.
std::string logOf(const std::filesystem::path &dir)
{
    constexpr size_t kTailChars = 2000;  // the progress bar fills the start; the reason comes last
    std::ifstream in(dir.string() + ".log");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return "capture output ends:\n" + text.substr(text.size() > kTailChars ? text.size() - kTailChars : 0);
}

struct Difference
{
    double share;      // share of pixels with any channel off
    int worst;         // largest channel difference, 8-bit levels
    int worstX, worstY;  // where it is, px from the top-left corner
};

// Largest channel difference between pixel p of a and pixel q of b.
int pixelDifference(const TextureImage &a, long p, const TextureImage &b, long q)
{
    int worst = 0;
    for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(a.pixels[p * a.components + c] - b.pixels[q * b.components + c]));
    return worst;
}

Difference compare(const TextureImage &a, const TextureImage &b)
{
    long off = 0;
    Difference d{0.0, 0, 0, 0};
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const long p = static_cast<long>(y) * a.width + x;
            const int diff = pixelDifference(a, p, b, p);
            off += diff > 0;
            if (diff > d.worst)
                d = Difference{0.0, diff, x, y};
        }
    }
    d.share = static_cast<double>(off) / (static_cast<long>(a.width) * a.height);
    return d;
}

struct ImageDeleter
{
    void operator()(TextureImage *image) const
    {
        delete[] image->pixels;
        delete image;
    }
};
using Image = std::unique_ptr<TextureImage, ImageDeleter>;

TEST(RenderPaths, ShowMomentsMatchOnBothPaths)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display for the captures";
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zorv-render-paths-" + std::to_string(getpid()));
    const std::filesystem::path reference = root / "reference", fast = root / "fast";
    std::filesystem::create_directories(root);
    const std::vector<Moment> list = moments();
    ASSERT_EQ(capture(RenderMode::Reference, reference, list), 0) << logOf(reference);
    ASSERT_EQ(capture(RenderMode::Fast, fast, list), 0) << logOf(fast);

    CPngLoader loader;
    bool allMatch = true;
    std::printf("%9s  %-45s %10s %6s %11s\n", "moment", "", "differing", "worst", "worst at");
    for (const Moment &m : list) {
        SCOPED_TRACE(testing::Message() << m.ms << " ms, " << m.what);
        Image a(loader.load(framePath(reference, m.ms).c_str())), b(loader.load(framePath(fast, m.ms).c_str()));
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->width, b->width);
        ASSERT_EQ(a->height, b->height);
        ASSERT_GE(a->components, 3);
        ASSERT_EQ(a->components, b->components);
        const Difference d = compare(*a, *b);
        std::printf("%6d ms  %-45s %9.4f%% %6d %5d,%-5d\n", m.ms, m.what, 100.0 * d.share, d.worst, d.worstX,
                    d.worstY);
        const bool met = kKnotFrom <= m.ms && m.ms <= kKnotUntil ? d.share <= kQuadSplitShare : d.worst <= kWorst;
        EXPECT_TRUE(met) << 100.0 * d.share << " % of pixels differ, the worst by " << d.worst << " at " << d.worstX
                         << "," << d.worstY;
        allMatch = allMatch && met;
    }
    std::fflush(stdout);
    // The pictures stay for a look when they differ.
    if (allMatch)
        std::filesystem::remove_all(root);
    else
        std::printf("pictures of both paths kept in %s\n", root.string().c_str());
}

// One moment per script node, past the knot (which llvmpipe may split either way, see above): the moments the
// show is held to at the other render sizes.
constexpr Moment kNodeMoments[] = {
    {20000, "landscape, pulse and letter layer"},
    {44000, "partiklar, text images and radial blur"},
    {66000, "glowcube room"},
    {94000, "schack"},
    {110000, "glowcube tunnel"},
    {138100, "twist, title-phase flash"},
    {178000, "partiklar, closing logo"},
};

// kNodeMoments, or the moments ZORV_PATHS_AT lists.
std::vector<Moment> nodeMoments()
{
    const char *chosen = std::getenv("ZORV_PATHS_AT");
    return chosen && *chosen ? moments() : std::vector<Moment>(std::begin(kNodeMoments), std::end(kNodeMoments));
}

// The render sizes beside the classic one, a full-HD screen's native size (its glow square no power of two) and
// twice the classic size (the glow's own squares, the overlays in one pass), each held at half the nodes: every
// node is seen at another size once, for half the capture time.
struct SizeMoments
{
    const char *size;
    std::vector<int> nodes;  // indexes into kNodeMoments
};
const SizeMoments kOtherSizes[] = {{"1920x960", {0, 2, 4, 6}}, {"2048x1024", {1, 3, 5}}};

class RenderSizes : public ::testing::TestWithParam<SizeMoments>
{
};

// At another render size the fast path draws the reference's pictures too, to the level.
TEST_P(RenderSizes, ShowMomentsMatchOnBothPaths)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display for the captures";
    const std::string size = GetParam().size;
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("zorv-render-paths-" + size + "-" + std::to_string(getpid()));
    const std::filesystem::path reference = root / "reference", fast = root / "fast";
    std::filesystem::create_directories(root);
    std::vector<Moment> list;
    for (const int node : GetParam().nodes)
        list.push_back(kNodeMoments[node]);
    if (std::getenv("ZORV_PATHS_AT"))
        list = moments();
    ASSERT_EQ(capture(RenderMode::Reference, reference, list, size), 0) << logOf(reference);
    ASSERT_EQ(capture(RenderMode::Fast, fast, list, size), 0) << logOf(fast);
    CPngLoader loader;
    bool allMatch = true;
    for (const Moment &m : list) {
        SCOPED_TRACE(testing::Message() << size << ", " << m.ms << " ms, " << m.what);
        Image a(loader.load(framePath(reference, m.ms).c_str())), b(loader.load(framePath(fast, m.ms).c_str()));
        ASSERT_TRUE(a && b);
        ASSERT_EQ(std::to_string(a->width) + "x" + std::to_string(a->height), size);
        ASSERT_EQ(a->width, b->width);
        ASSERT_EQ(a->height, b->height);
        const Difference d = compare(*a, *b);
        std::printf("%s %6d ms  %-45s %9.4f%% %6d %5d,%-5d\n", size.c_str(), m.ms, m.what, 100.0 * d.share, d.worst,
                    d.worstX, d.worstY);
        EXPECT_LE(d.worst, kWorst) << 100.0 * d.share << " % of pixels differ, the worst by " << d.worst << " at "
                                   << d.worstX << "," << d.worstY;
        allMatch = allMatch && d.worst <= kWorst;
    }
    std::fflush(stdout);
    if (allMatch)
        std::filesystem::remove_all(root);
    else
        std::printf("pictures of both paths kept in %s\n", root.string().c_str());
}

INSTANTIATE_TEST_SUITE_P(Other, RenderSizes, ::testing::ValuesIn(kOtherSizes),
                         [](const testing::TestParamInfo<SizeMoments> &info) { return std::string(info.param.size); });

// RGB levels of a picture, 3 per pixel, as doubles for filtering.
std::vector<double> levels(const TextureImage &image)
{
    std::vector<double> out(static_cast<size_t>(image.width) * image.height * 3);
    for (long p = 0; p < static_cast<long>(image.width) * image.height; ++p)
        for (int c = 0; c < 3; ++c)
            out[p * 3 + c] = image.pixels[p * image.components + c];
    return out;
}

// Each factor x factor block averaged into one pixel: the higher resolution seen at the lower one.
std::vector<double> reduce(const std::vector<double> &rgb, int width, int height, int factor)
{
    const int w = width / factor, h = height / factor;
    std::vector<double> out(static_cast<size_t>(w) * h * 3, 0.0);
    for (int y = 0; y < h * factor; ++y)
        for (int x = 0; x < w * factor; ++x)
            for (int c = 0; c < 3; ++c)
                out[(static_cast<size_t>(y / factor) * w + x / factor) * 3 + c] +=
                    rgb[(static_cast<size_t>(y) * width + x) * 3 + c] / (factor * factor);
    return out;
}

// A box blur of radius px, twice (close to a Gaussian of sigma 1.4 at radius 2), the edges clamped.
std::vector<double> blur(std::vector<double> rgb, int width, int height, int radius)
{
    for (int pass = 0; pass < 4; ++pass) {
        const bool across = pass % 2 == 0;
        std::vector<double> out(rgb.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) {
                    double sum = 0.0;
                    for (int d = -radius; d <= radius; ++d) {
                        const int sx = across ? std::clamp(x + d, 0, width - 1) : x;
                        const int sy = across ? y : std::clamp(y + d, 0, height - 1);
                        sum += rgb[(static_cast<size_t>(sy) * width + sx) * 3 + c];
                    }
                    out[(static_cast<size_t>(y) * width + x) * 3 + c] = sum / (2 * radius + 1);
                }
        rgb.swap(out);
    }
    return rgb;
}

// The same show at twice the size: each frame at 2048x1024, averaged down to 1024x512, is the 1024x512 frame up to
// what the finer pixels resolve. Both are blurred first (radius 2 px, twice), so an anti-aliased or finer edge
// counts little while anything shifted by a pixel or more, a halo, blur or glow of another reach, or an overlay at
// another scale moves whole areas by many levels. Held: at most kSameShowShare of the pixels differ by more than
// kSameShowLevels after the blur, and the mean difference stays under kSameShowMean levels.
constexpr int kSameShowBlurPx = 2;
constexpr int kSameShowLevels = 24;        // 8-bit levels a blurred pixel may differ by without counting
constexpr double kSameShowShare = 0.005;   // share of pixels that may count
constexpr double kSameShowMean = 1.5;      // levels, the mean difference over every channel

TEST(RenderSizes, TheShowAtTwiceTheSizeIsTheClassicShow)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display for the captures";
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zorv-same-show-" + std::to_string(getpid()));
    const std::filesystem::path classic = root / "classic", twice = root / "twice";
    std::filesystem::create_directories(root);
    const std::vector<Moment> list = nodeMoments();
    ASSERT_EQ(capture(RenderMode::Fast, classic, list, "classic"), 0) << logOf(classic);
    ASSERT_EQ(capture(RenderMode::Fast, twice, list, "2048x1024"), 0) << logOf(twice);
    CPngLoader loader;
    bool allHeld = true;
    std::printf("%9s  %-45s %12s %10s\n", "moment", "", "counting", "mean");
    for (const Moment &m : list) {
        SCOPED_TRACE(testing::Message() << m.ms << " ms, " << m.what);
        Image a(loader.load(framePath(classic, m.ms).c_str())), b(loader.load(framePath(twice, m.ms).c_str()));
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->width * 2, b->width);
        ASSERT_EQ(a->height * 2, b->height);
        const int w = a->width, h = a->height;
        const std::vector<double> small = blur(levels(*a), w, h, kSameShowBlurPx);
        const std::vector<double> large = blur(reduce(levels(*b), b->width, b->height, 2), w, h, kSameShowBlurPx);
        size_t counting = 0;
        double sum = 0.0;
        for (size_t p = 0; p < small.size() / 3; ++p) {
            double worst = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double d = std::abs(small[p * 3 + c] - large[p * 3 + c]);
                worst = std::max(worst, d);
                sum += d;
            }
            counting += worst > kSameShowLevels;
        }
        const double share = static_cast<double>(counting) / (small.size() / 3), mean = sum / small.size();
        std::printf("%6d ms  %-45s %11.4f%% %10.2f\n", m.ms, m.what, 100.0 * share, mean);
        EXPECT_LE(share, kSameShowShare);
        EXPECT_LE(mean, kSameShowMean);
        allHeld = allHeld && share <= kSameShowShare && mean <= kSameShowMean;
    }
    std::fflush(stdout);
    if (allHeld)
        std::filesystem::remove_all(root);
    else
        std::printf("pictures of both sizes kept in %s\n", root.string().c_str());
}

}  // namespace
