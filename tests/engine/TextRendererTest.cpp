/*
 * Draws text into the render area, reads the pixels back and checks lighting, jitter, GL state,
 * the reported screen box, the glow and damaged font files. Most tests start with prepareFrame(),
 * which gives a black frame, then draw, then judge the result through coverage() or a scan of
 * their own. GL state, the rand() sequence and the working directory are shared by the whole
 * process, so tests set what they depend on right before use and put the directory back at once.
 */
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "support/PngFixture.h"
#include "engine/CClipBox.h"
#include "engine/CEngine.h"
#include "engine/CTextRenderer.h"
#include "support/GLContext.h"
#include "support/GLState.h"

namespace {

constexpr int kLit = 40;  // 8-bit level above which a pixel counts as drawn

// With nothing lit, lit stays 0 and the minima keep their starting values, one past the last
// column and row, so check lit before using them.
struct Coverage
{
    int lit = 0;
    int minX = kRenderWidth, minY = kRenderHeight;  // px in the render area, y from the bottom
    std::set<int> levels;                           // distinct green levels of the lit pixels
};

Coverage coverage()
{
    const std::vector<unsigned char> rgb = GLContext::readRenderArea();
    Coverage c;
    for (int y = 0; y < kRenderHeight; ++y)
        for (int x = 0; x < kRenderWidth; ++x) {
            // Three bytes per pixel, green second: x = 2 in row 0 reads byte 2 * 3 + 1 = 7.
            const int g = rgb[(static_cast<size_t>(y) * kRenderWidth + x) * 3 + 1];
            if (g <= kLit)
                continue;
            ++c.lit;
            c.levels.insert(g);
            c.minX = std::min(c.minX, x);
            c.minY = std::min(c.minY, y);
        }
    return c;
}

// A black frame and the scene defaults the renderer draws under: camera at the origin, light 0, no texture.
void prepareFrame(bool lighting, const GLfloat (&light)[4] = {1, 1, 1, 1})
{
    GLContext::fillRenderArea(0, 0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // GL transforms the position by the modelview matrix in force at this call, so a matrix set
    // later moves the text but not the light.
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_LIGHT0);
    // Lighting is only switched off here; passing true keeps the state as it is.
    if (!lighting)
        glDisable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
}

class TextRenderer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        // Checked before the renderer is built, so a font that was never built skips the test
        // while one that exists but will not load fails it.
        if (!std::filesystem::exists("data/digital.ttf"))
            GTEST_SKIP() << "font data/digital.ttf not built";
        renderer.reset(new CTextRenderer());
        ASSERT_TRUE(renderer->hasFont());
    }

    // One test switches to line polygons and relies on draw() to switch back; this keeps a failure
    // there from spreading to later tests.
    void TearDown() override { glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); }

    std::unique_ptr<CTextRenderer> renderer;
};

TEST_F(TextRenderer, WordShowsAsLetterFacesLitByTheSceneLight)
{
    struct Case { const char *name; GLfloat light[4]; bool bright; };
    const Case cases[] = {
        {"light before the text", {1, 1, 1, 1}, true},
        {"light behind the text", {0, 0, -60, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepareFrame(true, c.light);
        renderer->draw("ZORV", -6.0f, 2.0f);
        const int lit = coverage().lit;
        if (c.bright)
            EXPECT_GT(lit, 5000);
        else
            EXPECT_LT(lit, 50);  // only the faint ambient term reaches the camera
    }
}

// Predicts the offsets by replaying the seed, then compares each shot's lower left corner with
// that of an unshifted shot. A draw that took more or fewer than one rand() would fall out of step
// with the prediction.
TEST_F(TextRenderer, JitterIsZeroOrOneFifthOnBothAxesFromOneRandPerCall)
{
    constexpr unsigned kSeed = 42;
    constexpr int kDraws = 8;
    std::srand(kSeed);
    std::vector<int> jittered;
    for (int i = 0; i < kDraws; ++i)
        jittered.push_back(std::rand() % 2);
    // Both outcomes must occur among the eight draws: without a 0 there is no unshifted shot to
    // compare with, without a 1 no shift is tested.
    ASSERT_EQ(std::set<int>(jittered.begin(), jittered.end()).size(), 2u);

    // Screen shift of 0.2 units on the text plane, from the projection in force.
    GLdouble model[16], proj[16];
    GLint view[4];
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    GLdouble x0, y0, x1, y1, z;
    // The two points differ by 0.2 on each axis at the same depth, so x1 - x0 and y1 - y0 are the
    // expected shift in pixels.
    gluProject(0, -2, -25, model, proj, view, &x0, &y0, &z);
    gluProject(0.2, -1.8, -25, model, proj, view, &x1, &y1, &z);

    // Same seed as the prediction, so draw i should use the value stored in jittered[i].
    std::srand(kSeed);
    std::vector<Coverage> shots;
    for (int i = 0; i < kDraws; ++i) {
        prepareFrame(false);
        renderer->draw("A", 0.0f, 0.0f);
        shots.push_back(coverage());
    }
    const Coverage *still = nullptr;
    for (int i = 0; i < kDraws; ++i)
        if (jittered[i] == 0)
            still = &shots[i];
    for (int i = 0; i < kDraws; ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(shots[i].lit, 0);
        // An unshifted shot must match within 1.5 pixels, a shifted one must lie x1 - x0 further
        // right; the margin absorbs rounding to whole pixels.
        EXPECT_NEAR(shots[i].minX - still->minX, jittered[i] * (x1 - x0), 1.5);
        EXPECT_NEAR(shots[i].minY - still->minY, jittered[i] * (y1 - y0), 1.5);
    }
}

TEST_F(TextRenderer, EveryDrawLeavesTheSameStateAndTakesOneRand)
{
    // The font is opened relative to the working directory; this one has none.
    const std::filesystem::path home = std::filesystem::current_path();
    const std::filesystem::path empty = std::filesystem::path(ZORV_BINARY_DIR) / "test-scratch" / "no-font";
    std::filesystem::create_directories(empty);
    std::filesystem::current_path(empty);
    // The directory is changed only around this constructor, since other font and data paths are
    // relative too.
    CTextRenderer fontless;
    std::filesystem::current_path(home);
    EXPECT_FALSE(fontless.hasFont());

    struct Case { const char *name; CTextRenderer *renderer; const char *text; bool draws; };
    const Case cases[] = {
        {"empty string", renderer.get(), "", false},
        {"one letter", renderer.get(), "A", true},
        {"no font", &fontless, "A", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepareFrame(false);
        // Each setting starts as the opposite of what is expected after the draw, so a draw that
        // leaves it alone fails, even for empty text or a missing font.
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glTranslatef(0.5f, 0.25f, -1.0f);
        const GLState::Matrix modelview = GLState::matrix(GL_MODELVIEW_MATRIX);
        std::srand(7);
        std::rand();
        // The second value of the seed's sequence: if draw() takes exactly one, the next rand()
        // after it returns this.
        const int second = std::rand();
        std::srand(7);

        c.renderer->draw(c.text, -1.0f, 2.0f);

        EXPECT_EQ(std::rand(), second);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(GLState::integer(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(GLState::integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T));
        // GL returns two values here, for front and back faces.
        GLint polygonMode[2] = {0, 0};
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        EXPECT_EQ(polygonMode[0], GL_FILL);
        EXPECT_EQ(polygonMode[1], GL_FILL);
        EXPECT_EQ(GLState::integer(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_EQ(GLState::matrix(GL_MODELVIEW_MATRIX), modelview);
        EXPECT_EQ(coverage().lit > 0, c.draws);
    }
}

TEST_F(TextRenderer, ReachHoldsEveryPixelTheLettersCover)
{
    // Poses as the scenes draw letters: scale, the growing tilt, and places up to and past the edges.
    struct Case { const char *name; const char *text; float scale, x, y; };
    const Case cases[] = {
        {"full size, centred", "W", 0.8f, -1.5f, 2.0f},
        {"growing, tilted", "g", 0.3f, 2.0f, 0.0f},
        {"half grown", "M", 0.5f, -8.0f, 5.0f},
        {"at the left edge", "Q", 0.8f, -24.0f, 1.0f},
        {"over the bottom edge", "j", 0.8f, 6.0f, -8.0f},
        {"a word", "zorv", 0.8f, -4.0f, 4.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prepareFrame(false);  // unlit: every covered pixel white, whichever way the faces turn
        CEngine::instance()->setFieldOfView(75.0f);
        CClipBox reach;
        glPushMatrix();
        glLoadIdentity();
        glScalef(c.scale, c.scale, c.scale);
        // The tilt shrinks as the letter grows: scale 0.3 gives 0.7 * 90 - 13 = 50 degrees, scale
        // 0.8 gives 5.
        glRotatef((1.0f - c.scale) * 90.0f - 13.0f, 0.0f, 1.0f, 1.0f);
        renderer->draw(c.text, c.x, c.y, &reach);
        glPopMatrix();
        const ScreenRect box = reach.pixels(kRenderWidth, kRenderHeight, 0);
        // A box covering the whole area would hold every pixel and make the check below pass
        // without meaning.
        ASSERT_FALSE(reach.coversEverything());
        ASSERT_LT(box.width * box.height, kRenderWidth * kRenderHeight / 4) << "a box this wide proves little";

        const std::vector<unsigned char> rgb = GLContext::readRenderArea();
        int lit = 0, outside = 0;
        for (int y = 0; y < kRenderHeight; ++y)
            for (int x = 0; x < kRenderWidth; ++x) {
                const unsigned char *p = &rgb[(static_cast<size_t>(y) * kRenderWidth + x) * 3];
                // Any non-zero channel counts, not just levels above kLit, so faint blended edges
                // must lie inside the box as well.
                if ((p[0] | p[1] | p[2]) == 0)
                    continue;
                ++lit;
                // The right and top limits are exclusive: a box at x = 10 with width 5 holds
                // columns 10 to 14, and 15 is outside.
                outside += x < box.x || x >= box.x + box.width || y < box.y || y >= box.y + box.height;
            }
        EXPECT_GT(lit, 20);
        EXPECT_EQ(outside, 0) << "of " << lit << " lit pixels, box " << box.x << "," << box.y << " "
                              << box.width << "x" << box.height;
    }
}

TEST_F(TextRenderer, GlowSpreadsAHaloAroundLitLetters)
{
    CEngine *engine = CEngine::instance();
    engine->createRenderTargets();
    prepareFrame(true);
    // Letter by letter as the scenes lay out a word, tilted as while growing in, so the extrusion shows.
    constexpr float kScale = 0.7f;
    const char *word[] = {"Z", "O", "R", "V"};
    for (int i = 0; i < 4; ++i) {
        glPushMatrix();
        glLoadIdentity();
        glScalef(kScale, kScale, kScale);
        glRotatef((1 - kScale) * 90 - 13, 0, 1, 1);
        // The letters start at x = -7, -3.5, 0 and 3.5.
        renderer->draw(word[i], -7.0f + 3.5f * i, 2.0f);
        glPopMatrix();
    }
    const std::vector<unsigned char> before = GLContext::readRenderArea();
    engine->glow();
    const std::vector<unsigned char> after = GLContext::readRenderArea();

    // Pixels that were black but lie within 12 px of a bright letter pixel now carry the halo.
    int halo = 0, darkNearLetters = 0;
    auto at = [](const std::vector<unsigned char> &rgb, int x, int y) {
        return rgb[(static_cast<size_t>(y) * kRenderWidth + x) * 3 + 1];
    };
    // The margin of 12 keeps every probe below inside the frame; the step of 2 samples one pixel
    // in four.
    for (int y = 12; y < kRenderHeight - 12; y += 2)
        for (int x = 12; x < kRenderWidth - 12; x += 2) {
            if (at(before, x, y) != 0)
                continue;
            bool nearBright = false;
            // Probes along the row and the column only, every third pixel from -12 to 12, not the
            // diagonals.
            for (int d = -12; d <= 12 && !nearBright; d += 3)
                nearBright = at(before, x + d, y) > 200 || at(before, x, y + d) > 200;
            if (!nearBright)
                continue;
            ++darkNearLetters;
            halo += at(after, x, y) > 0;
        }
    // Enough samples for the quarter below to mean something, and proof that bright letters were
    // drawn at all.
    ASSERT_GT(darkNearLetters, 1000);
    // The stretch blur spreads outward from the centre, so the halo lies on the letters' outer sides.
    EXPECT_GT(halo, darkNearLetters / 4);
    // Far from the letters the frame stays black.
    EXPECT_EQ(at(after, 5, 5), 0);

    // For looking at: the frame as a PNG in the build tree.
    PngFixture::Image shot;
    shot.width = kRenderWidth;
    shot.height = kRenderHeight;
    shot.colourType = 2;
    // The frame is read bottom row first while a PNG stores the top row first, so rows are
    // appended in reverse.
    for (int y = kRenderHeight - 1; y >= 0; --y)
        shot.samples.insert(shot.samples.end(), after.begin() + static_cast<long>(y) * kRenderWidth * 3,
                            after.begin() + static_cast<long>(y + 1) * kRenderWidth * 3);
    PngFixture::write(std::string(ZORV_BINARY_DIR) + "/glowing-text.png", shot);
}

}  // namespace

namespace {

TEST(TextRendererFont, DamagedFontFilesNeverCrashAndUnloadableOnesDrawNothing)
{
    REQUIRE_GL();
    const std::filesystem::path font = "data/digital.ttf";
    if (!std::filesystem::exists(font))
        GTEST_SKIP() << "font data/digital.ttf not built";
    const std::vector<uint8_t> real = PngFixture::readBytes(font.string());
    // As long as the real font, so only the content is wrong, not the size.
    std::vector<uint8_t> random(real.size());
    std::srand(5);
    for (uint8_t &b : random)
        b = static_cast<uint8_t>(std::rand());
    struct Case
    {
        const char *what;
        std::vector<uint8_t> bytes;
        bool opens;  // FreeType reads the tables it needs up front; glyph data is read while drawing
    };
    // The first cut needs a real font of at least 3000 bytes, or the iterator would pass its end.
    const Case cases[] = {
        {"empty", {}, false},
        {"random bytes", random, false},
        {"a PNG image", PngFixture::readBytes("data/gfx/iceTex.png"), false},
        {"cut after the table directory", std::vector<uint8_t>(real.begin(), real.begin() + 3000), true},
        {"cut in half", std::vector<uint8_t>(real.begin(), real.begin() + real.size() / 2), true},
    };
    // The font is opened relative to the working directory.
    const std::filesystem::path home = std::filesystem::current_path();
    const std::filesystem::path scratch = std::filesystem::path(ZORV_BINARY_DIR) / "test-scratch" / "bad-font";
    // The renderer looks for data/digital.ttf below the current directory, so the scratch folder
    // repeats that layout.
    std::filesystem::create_directories(scratch / "data");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file; the previous renderer is already gone, as it lives
        // for one pass of the loop.
        PngFixture::writeBytes((scratch / font).string(), c.bytes);
        std::filesystem::current_path(scratch);
        CTextRenderer renderer;
        std::filesystem::current_path(home);
        EXPECT_EQ(renderer.hasFont(), c.opens);
        prepareFrame(true);
        // Many different letters, digits and quotes, so that a cut font is asked for glyphs whose
        // data is gone.
        renderer.draw("tobbranfelskugorn 0123456789 \"zorv\"", -10.0f, 0.0f);
        // For fonts that open, how much is drawn depends on where the cut fell, so getting through
        // draw() is the whole check.
        if (!c.opens) {
            EXPECT_EQ(coverage().lit, 0);
        }
    }
}

}  // namespace
