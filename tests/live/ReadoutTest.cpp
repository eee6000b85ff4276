#include "engine/CFrameTarget.h"  // first: it asks for the GL 3 prototypes before gl.h comes in

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "demo/CDemo.h"
#include "live/CReadout.h"
#include "show/CShowClock.h"
#include "live/CTimelineNavigator.h"
#include "engine/CEngine.h"
#include "engine/CRenderPath.h"
#include "support/RecordingDemo.h"
#include "support/GLContext.h"
#include "support/GLState.h"

namespace {

std::string fontFolder()
{
    return GLContext::sourcePath("data/readout");
}

// The RGB pixels of a rectangle of the bound read buffer, rows bottom first.
std::vector<unsigned char> readRect(int x, int y, int width, int height)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The show target's render area.
std::vector<unsigned char> readShowTarget(const CFrameTarget &target)
{
    CFrameTarget::bindShowTarget();
    glReadBuffer(target.readBuffer());
    return readRect(0, kRenderOffsetY, kRenderWidth, kRenderHeight);
}

// The window's back buffer, rows 0 to height - 1.
std::vector<unsigned char> readWindow(int width, int height)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    return readRect(0, 0, width, height);
}

}  // namespace

TEST(Readout, SaysTimeNodesLoopRateAndPath)
{
    REQUIRE_GL();
    RecordingDemo show;
    CDemo *demo = show.demo.get();
    demo->addTrack("main");
    demo->addTrack("fx");
    demo->addEffectNode("twist", "main", 122000, 54000);
    CTimelineNavigator navigator(demo);
    CReadout readout(demo, &navigator, fontFolder().c_str());
    testing::internal::CaptureStdout();
    demo->jumpTo(150000, 150000);
    navigator.handleEvent(keyPress(SDLK_LEFTBRACKET));
    demo->jumpTo(158000, 158000);
    navigator.handleEvent(keyPress(SDLK_RIGHTBRACKET));
    demo->jumpTo(150517, 150517);
    demo->togglePause();
    testing::internal::GetCapturedStdout();
    for (int frame = 0; frame < 100; ++frame)  // 50 frames a second for two seconds
        readout.countFrame(frame * 20.0);
    GLContext::engineWithRenderTargets()->setRenderPath(RenderMode::Fast);  // the fast passes are built with them

    char lines[CReadout::kMaxLines][CReadout::kLineChars];
    const int count = readout.compose(lines);
    const std::vector<std::string> expected = {
        "02:30.517  paused",
        "main     twist       28.517 s  (122.000-176.000)",
        "fx       -",
        "loop     150.000-158.000",
        " 50 fps   20.0 ms  fast  1024x512",
        "sound    silent   0.0 ms  picture on wall time",
    };
    EXPECT_EQ(std::vector<std::string>(lines, lines + count), expected);

    // With a clock that follows the sound: the picture's lead as measured at the last swaps (+12.5 and +7.5).
    CShowClock clock;
    clock.advance(0.0, 0, CAudioOutput::Clock{true, 1, 1000.0, 1020.0});
    clock.frameShown(20.0, CAudioOutput::Clock{true, 1, 1000.0, 1007.5});
    clock.frameShown(40.0, CAudioOutput::Clock{true, 1, 1000.0, 1012.5});
    readout.setClock(&clock);
    const int withClock = readout.compose(lines);
    EXPECT_EQ(std::string(lines[withClock - 1]), "sound    silent   0.0 ms  picture +10.0 ms");
}

TEST(Readout, GlyphsGrowWithTheWindowToAbout36LinesOfItsHeight)
{
    REQUIRE_GL();
    RecordingDemo show;
    CTimelineNavigator navigator(show.demo.get());
    CReadout readout(show.demo.get(), &navigator, fontFolder().c_str());
    struct Case
    {
        int windowHeight;  // px
        int font;          // 0: 6x13, 1: 9x18, 2: 12x24
        int scale;
    };
    for (const Case &c : {Case{300, 0, 1}, Case{480, 0, 1}, Case{768, 1, 1}, Case{1080, 2, 1}, Case{2160, 2, 2}}) {
        const CReadout::Size size = readout.sizeFor(c.windowHeight);
        EXPECT_EQ(size.font, c.font) << c.windowHeight;
        EXPECT_EQ(size.scale, c.scale) << c.windowHeight;
    }
}

// Over the brightest picture the readout shows as white text on a dark backing in the window, while the
// frame buffer the passes read keeps every pixel, and the GL state is as before.
TEST(Readout, ReachesOnlyTheWindowAndLeavesTheStateAsItFoundIt)
{
    REQUIRE_GL();
    CFrameTarget target;
    if (!target.create())
        GTEST_SKIP() << target.reason();
    RecordingDemo show;
    CTimelineNavigator navigator(show.demo.get());
    CReadout readout(show.demo.get(), &navigator, fontFolder().c_str());
    GLContext::fillRenderArea(1, 1, 1);
    const std::vector<unsigned char> picture = readShowTarget(target);

    // A window as wide as the picture and as high: the picture fills it, and the readout lies over it.
    const int width = kRenderWidth, height = kRenderHeight;
    target.drawToWindow(width, height);
    readout.draw(width, height);  // hidden: draws nothing
    const std::vector<unsigned char> plain = readWindow(width, height);
    CFrameTarget::bindShowTarget();
    readout.toggle();
    const auto viewport = GLState::viewport();
    const auto projection = GLState::matrix(GL_PROJECTION_MATRIX);
    const GLint texture = GLState::integer(GL_TEXTURE_BINDING_2D), mode = GLState::integer(GL_MATRIX_MODE);
    const GLboolean blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST);
    target.drawToWindow(width, height);
    readout.draw(width, height);
    const std::vector<unsigned char> shown = readWindow(width, height);
    EXPECT_EQ(GLState::viewport(), viewport);
    EXPECT_EQ(GLState::matrix(GL_PROJECTION_MATRIX), projection);
    EXPECT_EQ(GLState::integer(GL_TEXTURE_BINDING_2D), texture);
    EXPECT_EQ(GLState::integer(GL_MATRIX_MODE), mode);
    EXPECT_EQ(glIsEnabled(GL_BLEND), blend);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), depth);

    EXPECT_EQ(readShowTarget(target), picture);
    ASSERT_EQ(plain.size(), shown.size());
    EXPECT_EQ(plain, std::vector<unsigned char>(plain.size(), 255));
    // What changed lies in the top-left corner, as a dark box with the white glyphs inside it.
    int left = width, right = -1, bottom = height, top = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (shown[(static_cast<size_t>(y) * width + x) * 3] != 255) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
    ASSERT_GE(right, 0) << "no readout in the window";
    EXPECT_LT(left, 20);
    EXPECT_GT(top, height - 20);
    EXPECT_LT(right, width / 2);
    EXPECT_GT(bottom, height / 2);
    long white = 0, dark = 0;
    for (int y = bottom; y <= top; ++y)
        for (int x = left; x <= right; ++x) {
            const unsigned char *p = &shown[(static_cast<size_t>(y) * width + x) * 3];
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
            dark += p[0] < 80 && p[1] < 80 && p[2] < 80;
        }
    EXPECT_GT(white, 300);           // the glyphs
    EXPECT_GT(dark, 2 * white);      // the backing around them
    EXPECT_EQ(white + dark, static_cast<long>(right - left + 1) * (top - bottom + 1));
}
