#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/CEngine.h"
#include "engine/CRenderPath.h"
#include "support/GLContext.h"
#include "support/TestPasses.h"

// Pictures and a fixture for the full-area passes' tests, which run every case on both render paths.
namespace PassPictures {

constexpr int kCentreX = kRenderWidth / 2;                    // px, window
constexpr int kCentreY = kRenderOffsetY + kRenderHeight / 2;  // px, window
constexpr int kTolerance = 3;  // 8-bit levels, quantisation of the frame buffer

// Every test runs on both render paths of a pass set of its own; the fast one must really run its programs here.
class BothPaths : public ::testing::TestWithParam<RenderMode>
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        passes = std::make_unique<TestPasses>();
        passes->select(GetParam());
        ASSERT_EQ(passes->selected(), GetParam()) << "the context runs no GLSL, so the fast path would be the reference";
    }

    void TearDown() override
    {
        glClearColor(0, 0, 0, 0);
        passes.reset();
    }

    // A white square of side px centred on overlay point (x, y), over a black render area.
    inline void drawDot(int x, int y, int side)
    {
        GLContext::fillRenderArea(0, 0, 0);
        glColor4f(1, 1, 1, 1);
        passes->area().beginOverlay(0, 0);
        passes->area().drawScreenQuad(0, 0, side, side, x - side / 2, y - side / 2);
        passes->area().endOverlay();
    }

    std::unique_ptr<TestPasses> passes;
};

inline int level(float v) { return static_cast<int>(v * 255.0f + 0.5f); }

// Rounds one 8-bit frame-buffer write.
inline int store(float levels) { return static_cast<int>(levels + 0.5f); }

// Pictures that stress different parts of the passes, as 1024x512 RGB rows bottom first.
enum class Picture { Gradient, Noise, BrightDots, Letterboxed, Waves, Black, Dark, LonePixel };

inline std::vector<unsigned char> makePicture(Picture kind)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kRenderWidth) * kRenderHeight * 3);
    unsigned seed = 12345;  // a fixed LCG, so every run sees the same noise
    for (int y = 0; y < kRenderHeight; ++y) {
        for (int x = 0; x < kRenderWidth; ++x) {
            for (int c = 0; c < 3; ++c) {
                int v = 0;
                switch (kind) {
                case Picture::Gradient: v = (x * 255 / (kRenderWidth - 1) + c * 40) % 256; break;
                case Picture::Noise: seed = seed * 1103515245u + 12345u; v = (seed >> 16) & 0xff; break;
                case Picture::BrightDots: v = (x % 97 < 3 && y % 61 < 3) ? 255 : 20; break;
                case Picture::Letterboxed: v = (y < 64 || y >= 448) ? 0 : (x + 2 * y + 77 * c) % 256; break;
                case Picture::Waves: v = static_cast<int>(127.5 + 127.5 * std::sin(x * 0.05 + c) * std::cos(y * 0.07)); break;
                case Picture::Black: v = 0; break;
                // Levels up to 31 cube to 0 in 8 bits: a lit frame without glow.
                case Picture::Dark: seed = seed * 1103515245u + 12345u; v = (seed >> 16) % 32; break;
                // One bright pixel in a black frame: the glow must still see it.
                case Picture::LonePixel: v = (x == 601 && y == 300) ? 255 : 0; break;
                }
                rgb[(static_cast<size_t>(y) * kRenderWidth + x) * 3 + c] = static_cast<unsigned char>(v);
            }
        }
    }
    return rgb;
}

// Puts the picture into the render area over a black window, with the state a frame starts from.
inline void showPicture(const std::vector<unsigned char> &rgb)
{
    GLContext::fillRenderArea(0, 0, 0);
    glDisable(GL_DEPTH_TEST);
    glWindowPos2i(0, kRenderOffsetY);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(kRenderWidth, kRenderHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glEnable(GL_DEPTH_TEST);
}

inline std::vector<unsigned char> readWindow()
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kWindowWidth) * kWindowHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// A pass on one picture and clear colour: the whole window on the reference and on the fast path.
struct PathPictures
{
    std::vector<unsigned char> reference;
    std::vector<unsigned char> fast;
};
inline PathPictures onBothPaths(TestPasses &passes, const std::function<void()> &pass,
                                const std::vector<unsigned char> &rgb, float clearGrey)
{
    PathPictures drawn;
    for (RenderMode mode : {RenderMode::Reference, RenderMode::Fast}) {
        passes.select(mode);
        showPicture(rgb);
        glClearColor(clearGrey, clearGrey * 0.5f, clearGrey * 2.0f, 0.0f);
        pass();
        glClearColor(0, 0, 0, 0);
        (mode == RenderMode::Fast ? drawn.fast : drawn.reference) = readWindow();
    }
    return drawn;
}

// Channels that differ, and the largest difference in levels.
inline std::string differences(const PathPictures &p, size_t *count)
{
    *count = 0;
    int worst = 0;
    for (size_t i = 0; i < p.reference.size(); ++i) {
        const int d = std::abs(p.reference[i] - p.fast[i]);
        *count += d != 0;
        worst = std::max(worst, d);
    }
    return std::to_string(*count) + " channels differ, worst " + std::to_string(worst) + " levels";
}

inline const Picture kAllPictures[] = {Picture::Gradient, Picture::Noise, Picture::BrightDots, Picture::Letterboxed,
                                       Picture::Waves, Picture::Black, Picture::Dark, Picture::LonePixel};

// A pass as a test runs it: its name, the call, and the clear colour's grey that it sees.
struct PassCase
{
    const char *name;
    std::function<void()> run;
    float clearGrey;
};

// Each case on every test picture, on passes' both paths: the fast version draws the reference window, to the level.
inline void expectFastDrawsTheReference(TestPasses &passes, std::initializer_list<PassCase> cases)
{
    for (const PassCase &c : cases) {
        for (Picture picture : kAllPictures) {
            SCOPED_TRACE(testing::Message() << c.name << " on picture " << static_cast<int>(picture));
            size_t differing = 0;
            const std::string what =
                differences(onBothPaths(passes, c.run, makePicture(picture), c.clearGrey), &differing);
            EXPECT_EQ(differing, 0u) << what;
        }
    }
}

}  // namespace PassPictures

#define BOTH_PATHS_INSTANTIATE(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(BothPaths, Suite, ::testing::Values(RenderMode::Reference, RenderMode::Fast), \
                             [](const testing::TestParamInfo<RenderMode> &info) {                    \
                                 return std::string(CRenderPath::name(info.param));                   \
                             })
