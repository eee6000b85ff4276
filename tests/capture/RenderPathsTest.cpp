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

// Captures every moment on one path into dir; the program's exit status.
int capture(RenderMode mode, const std::filesystem::path &dir, const std::vector<Moment> &list)
{
    std::string at;
    for (const Moment &m : list)
        at += (at.empty() ? "" : ",") + std::to_string(m.ms);
    const std::string command = std::string("cd '") + ZORV_SOURCE_DIR + "' && ZORV_RENDER=" + CRenderPath::name(mode) +
                                " '" + ZORV_BINARY_DIR + "/zorv' --capture-frames '" + dir.string() + "' --fps " +
                                std::to_string(kFps) + " --lead " + std::to_string(kLeadMs) + " --at " + at +
                                " > '" + dir.string() + ".log' 2>&1";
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

}  // namespace
