/*
 * Checks with pixels read back from OpenGL that the show is drawn into an off-screen frame buffer,
 * then presented scaled and centred in a window of another shape. The fixture tests bind the show
 * target, paint four coloured quadrants and read them back from a texture copy, the frame buffer
 * or the window. They share one GL state and the CEngine singleton, so a test must bind the target
 * it means to use and undo state that would spoil later drawing. The table for fit() is plain
 * arithmetic and asks for no GL context.
 */
#include "engine/CFrameTarget.h"  // first: it asks for the GL 3 prototypes before gl.h comes in

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/CEngine.h"
#include "support/GLContext.h"
#include "support/GLState.h"

namespace {

using Rgb = std::array<int, 3>;

constexpr Rgb kBlack{0, 0, 0};
// Colours of the render area's quadrants in the test pattern, top row of quadrants first.
constexpr Rgb kTopLeft{255, 0, 0};
constexpr Rgb kTopRight{0, 255, 0};
constexpr Rgb kBottomLeft{0, 0, 255};
constexpr Rgb kBottomRight{255, 255, 0};

// Paints the pattern's quadrants into the bound target's render area (overlay space, y down).
void paintQuadrants()
{
    CEngine *engine = CEngine::instance();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A texture, blending or fog left on by earlier drawing would alter the flat colours, which
    // the tests compare exactly.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    engine->beginOverlay(0, 0);
    const int halfW = kRenderWidth / 2, halfH = kRenderHeight / 2;
    struct Quad { Rgb colour; int x, y; } quads[] = {
        {kTopLeft, 0, 0}, {kTopRight, halfW, 0}, {kBottomLeft, 0, halfH}, {kBottomRight, halfW, halfH}};
    for (const Quad &q : quads) {
        glColor3ub(q.colour[0], q.colour[1], q.colour[2]);
        // Positions count y downwards, so the quadrants at y = 0 land in the highest rows of a GL
        // read-back, whose row 0 is the bottom.
        engine->drawScreenQuad(0, 0, halfW, halfH, q.x, q.y);
    }
    engine->endOverlay();
    // The last quadrant leaves yellow as the current colour; white keeps it from tinting whatever
    // is drawn next.
    glColor4f(1, 1, 1, 1);
}

// The window's back buffer, RGB rows bottom first.
std::vector<unsigned char> readWindow()
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kWindowWidth) * kWindowHeight * 3);
    // Only the read binding moves to the window, and it must do so before glReadBuffer, because
    // GL_BACK names a buffer of the window and not of a frame buffer object. Callers that go on
    // drawing off screen bind the show target again.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

Rgb at(const std::vector<unsigned char> &rgb, int x, int y)
{
    // The row stride is the full kWindowWidth even when a test presents into a smaller w x h,
    // since readWindow() fetches the whole window; y counts from the bottom.
    const unsigned char *p = &rgb[(static_cast<size_t>(y) * kWindowWidth + x) * 3];
    return {p[0], p[1], p[2]};
}

class FrameTarget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        if (!CFrameTarget::supported())
            GTEST_SKIP() << "no frame buffer objects in this context";
        // A fatal failure here keeps the test body from running, so the tests can rely on a
        // created target.
        ASSERT_TRUE(target.create()) << target.reason();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp skipped or failed; the check avoids a GL call
        // when no target was set up.
        if (target.isOffscreen())
            glBindFramebuffer(GL_FRAMEBUFFER, 0);  // the other engine tests draw into the window
    }
    CFrameTarget target;
};

}  // namespace

TEST(FrameTargetFit, LargestCentredRectangleWithTheAreaShape)
{
    // Expected rectangles worked out by hand: scale = min(W / 1024, H / 512), sides rounded, offsets halved down.
    struct Case { int w, h; ScreenRect expected; } cases[] = {
        {1024, 768, {0, 128, 1024, 512}},  // the old window: exactly the old letterbox
        {1920, 1080, {0, 60, 1920, 960}},
        {1280, 1024, {0, 192, 1280, 640}},
        {640, 480, {0, 80, 640, 320}},
        {900, 300, {150, 0, 600, 300}},     // wider than 2:1: bars left and right
        {2048, 1024, {0, 0, 2048, 1024}},
        {999, 999, {0, 249, 999, 500}},     // 499.5 rounds up, the odd row goes above
        {1001, 500, {0, 0, 1000, 500}},     // one spare column: the bar goes right
        {3, 1, {0, 0, 2, 1}},
        {0, 768, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        // For 999 x 999 the width limits the scale: 512 x 999 / 1024 = 499.5 becomes 500, and (999
        // - 500) / 2 = 249 rows stay below, 250 above.
        const ScreenRect r = CFrameTarget::fit(kRenderWidth, kRenderHeight, c.w, c.h);
        EXPECT_EQ((std::array<int, 4>{r.x, r.y, r.width, r.height}),
                  (std::array<int, 4>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
            << c.w << "x" << c.h;
    }
}

TEST_F(FrameTarget, TheShowDrawsAndCopiesOffScreenAndTheWindowStaysUntouched)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLContext::fillRenderArea(0.2f, 0.2f, 0.2f);  // the window holds grey
    CFrameTarget::bindShowTarget();
    // Drawing and reading must be bound to the same object, or a frame copy would be taken from
    // somewhere other than where the passes draw.
    EXPECT_EQ(GLState::integer(GL_FRAMEBUFFER_BINDING), GLState::integer(GL_READ_FRAMEBUFFER_BINDING));
    EXPECT_NE(GLState::integer(GL_FRAMEBUFFER_BINDING), 0);
    paintQuadrants();

    // A frame copy taken as the passes take it reads the off-screen picture.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The copy goes into the texture bound just above. glGetTexImage then writes the whole level,
    // so the buffer fits only while that level is kRenderWidth x kRenderHeight.
    CEngine::instance()->copyRenderArea();
    std::vector<unsigned char> copied(static_cast<size_t>(kRenderWidth) * kRenderHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, copied.data());
    glDeleteTextures(1, &texture);
    auto texel = [&](int x, int y) {
        const unsigned char *p = &copied[(static_cast<size_t>(y) * kRenderWidth + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    // Rows run bottom first, so y = kRenderHeight - 10 is near the top edge and shows the top-left
    // colour.
    EXPECT_EQ(texel(10, kRenderHeight - 10), kTopLeft);
    EXPECT_EQ(texel(kRenderWidth - 10, 10), kBottomRight);

    glReadBuffer(target.readBuffer());
    unsigned char pixel[3] = {};
    // The render area starts kRenderOffsetY rows up in the off-screen buffer too, as it does in
    // the window.
    glReadPixels(10, kRenderOffsetY + 10, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ((Rgb{pixel[0], pixel[1], pixel[2]}), kBottomLeft);

    const std::vector<unsigned char> window = readWindow();
    // 0.2 x 255 = 51: the grey put into the window before the target was bound is still there.
    EXPECT_EQ(at(window, 10, kRenderOffsetY + 10), (Rgb{51, 51, 51}));
}

TEST_F(FrameTarget, WindowsOfOtherShapesShowTheWholePictureCentredWithBlackBars)
{
    struct Case { int w, h; } cases[] = {{1024, 768}, {640, 480}, {900, 300}, {500, 700}};
    for (const Case c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        CFrameTarget::bindShowTarget();
        paintQuadrants();
        // The show's own state must survive presenting: clear colour, scissor, blending, texture, program.
        glClearColor(0.5f, 0.25f, 0.75f, 0.0f);
        // With the scissor on, a clear or draw that respected it would reach only 3 x 4 pixels,
        // and the coloured clear value would show in the bars. Presenting therefore has to
        // override both and restore them.
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 2, 3, 4);
        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glViewport(0, kRenderOffsetY, kRenderWidth, kRenderHeight);
        glBindTexture(GL_TEXTURE_2D, CEngine::instance()->getTrailTexture());
        // Current texture coordinates and colour are GL state as well, and drawing a textured quad
        // in immediate mode would overwrite them.
        glTexCoord2f(0.25f, 0.75f);
        glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
        target.drawToWindow(c.w, c.h);
        // Presenting leaves the window bound for drawing, which is why every round starts with
        // bindShowTarget().
        EXPECT_EQ(GLState::integer(GL_DRAW_FRAMEBUFFER_BINDING), 0);
        GLfloat clear[4], texCoord[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        // These values are exact in binary floating point, so they can be compared without a
        // tolerance.
        EXPECT_EQ((std::array<GLfloat, 4>{clear[0], clear[1], clear[2], clear[3]}),
                  (std::array<GLfloat, 4>{0.5f, 0.25f, 0.75f, 0.0f}));
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(GLState::integer(GL_SCISSOR_BOX), 1);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(GLState::viewport(), (std::array<GLint, 4>{0, kRenderOffsetY, kRenderWidth, kRenderHeight}));
        EXPECT_EQ(GLState::integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(CEngine::instance()->getTrailTexture()));
        EXPECT_EQ(GLState::integer(GL_CURRENT_PROGRAM), 0);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord);
        EXPECT_EQ(texCoord[0], 0.25f);
        EXPECT_EQ(texCoord[1], 0.75f);
        EXPECT_EQ(GLState::colour(), (std::array<GLfloat, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
        // Left on, the scissor would clip the next round's clear and quadrants to its tiny box.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);

        const std::vector<unsigned char> window = readWindow();
        // Independent of fit(): the picture is 2:1 and as large as fits.
        const int pw = c.w * kRenderHeight <= c.h * kRenderWidth ? c.w : c.h * 2;
        // For 900 x 300 the height limits: pw = 600, ph = 300, px = 150, py = 0. For 500 x 700 the
        // width does: pw = 500, ph = 250, px = 0, py = 225.
        const int ph = pw / 2;
        const int px = (c.w - pw) / 2, py = (c.h - ph) / 2;
        int outsideMax = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (x < px || x >= px + pw || y < py || y >= py + ph)
                    for (int v : at(window, x, y))
                        outsideMax = std::max(outsideMax, v);
        EXPECT_EQ(outsideMax, 0) << "bars are not black";
        // Each quadrant's middle, and the picture's four corner pixels.
        EXPECT_EQ(at(window, px + pw / 4, py + ph * 3 / 4), kTopLeft);
        // Quarter points lie far from the seams, so scaling cannot mix colours there; the corner
        // pixels further down catch a picture that is shifted or short by one pixel.
        EXPECT_EQ(at(window, px + pw * 3 / 4, py + ph * 3 / 4), kTopRight);
        EXPECT_EQ(at(window, px + pw / 4, py + ph / 4), kBottomLeft);
        EXPECT_EQ(at(window, px + pw * 3 / 4, py + ph / 4), kBottomRight);
        EXPECT_EQ(at(window, px, py + ph - 1), kTopLeft);
        EXPECT_EQ(at(window, px + pw - 1, py), kBottomRight);
    }
    glClearColor(0, 0, 0, 0);
}

TEST_F(FrameTarget, ANewWindowSizeKeepsTheContextItsTexturesAndTheOffScreenPicture)
{
    // Resizing and Alt+Enter set a new video mode while the show runs: SDL on X11 must keep the GL context.
    CFrameTarget::bindShowTarget();
    // The pattern is painted once, before the loop, so each later read proves that the picture
    // outlived the mode changes so far.
    paintQuadrants();
    const GLint framebuffer = GLState::integer(GL_FRAMEBUFFER_BINDING);
    const GLuint trail = CEngine::instance()->getTrailTexture();
    ASSERT_TRUE(glIsTexture(trail));
    struct Mode { int w, h; Uint32 flags; } modes[] = {
        {640, 480, SDL_OPENGL | SDL_RESIZABLE}, {900, 300, SDL_OPENGL | SDL_RESIZABLE}, {1024, 768, SDL_OPENGL}};
    for (const Mode m : modes) {
        SCOPED_TRACE(std::to_string(m.w) + "x" + std::to_string(m.h));
        // The surface belongs to SDL and must not be freed here. The last mode in the table leaves
        // the window at 1024 x 768 and no longer resizable.
        SDL_Surface *surface = SDL_SetVideoMode(m.w, m.h, 0, m.flags);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        EXPECT_EQ(surface->w, m.w);
        // Texture and frame buffer names live in the context; a fresh context would not know them,
        // and both checks would fail.
        EXPECT_TRUE(glIsTexture(trail));
        EXPECT_TRUE(glIsFramebuffer(framebuffer));
        CFrameTarget::bindShowTarget();
        glReadBuffer(target.readBuffer());
        unsigned char pixel[3] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(kRenderWidth - 10, kRenderOffsetY + kRenderHeight - 10, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ((Rgb{pixel[0], pixel[1], pixel[2]}), kTopRight);
    }
}
