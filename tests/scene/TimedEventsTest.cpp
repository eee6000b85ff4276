#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/CEngine.h"
#include "engine/CTextRenderer.h"
#include "scene/CScene.h"
#include "support/GLContext.h"
#include "support/GLState.h"

namespace {

constexpr int kFrameMs = 10;  // engine ms per test frame: a frame factor of exactly 1
constexpr int kCentreX = kRenderWidth / 2;
constexpr int kCentreY = kRenderOffsetY + kRenderHeight / 2;

// A scene with nothing of its own, optionally with the show's text renderer.
class ProbeScene : public virtual CScene
{
public:
    explicit ProbeScene(bool withText = false)
    {
        if (withText)
            textRenderer = new CTextRenderer();
    }
    ~ProbeScene() override { delete textRenderer; }
    CTextRenderer *renderer() const { return textRenderer; }
};

class TimedEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_GL();
        engine = CEngine::instance();
        engine->setTime(engine->getTime());
        engine->updateFrameFactor();
    }

    void TearDown() override { glColor4f(1, 1, 1, 1); }

    // Advances the engine clock by one frame and puts the scene at local time t over a black picture.
    void frame(CScene &scene, int t)
    {
        engine->setTime(engine->getTime() + kFrameMs);
        engine->updateFrameFactor();
        scene.setLocalTime(t);
        GLContext::fillRenderArea(0, 0, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    int centreLevel() { return GLContext::readPixel(kCentreX, kCentreY)[0]; }

    CEngine *engine = nullptr;
};

TEST_F(TimedEvents, FlashEventWritesOnceOnTheFirstFrameStrictlyAfterItsTime)
{
    ProbeScene scene;
    float camera = 0, shared = 0;
    scene.addFlash(&camera, 5, 16000, false);
    scene.addFlash(&shared, 1, 16000, false);
    scene.addFlash(&shared, 2, 16000, false);

    struct Step { int t; float camera; float shared; };
    const Step steps[] = {
        {15990, 0, 0},
        {16000, 0, 0},
        {16010, 5, 2},  // fires; of two events for one target the last added wins
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.t);
        frame(scene, s.t);
        scene.runFlashes();
        EXPECT_EQ(camera, s.camera);
        EXPECT_EQ(shared, s.shared);
        EXPECT_EQ(centreLevel(), 0);  // events without the flash switch never draw
    }
    // Neither later frames nor a seek back and a second pass write again.
    camera = 9;
    for (int t : {16020, 0, 16010, 20000}) {
        frame(scene, t);
        scene.runFlashes();
    }
    EXPECT_EQ(camera, 9);
    EXPECT_TRUE(scene.getFlash(0).fired);
}

TEST_F(TimedEvents, FlashFadesByThreeHundredthsPerTenMilliseconds)
{
    ProbeScene scene;
    float target = 0;
    scene.addFlash(&target, 1, 0, true);
    for (int k = 1; k <= 36; ++k) {
        SCOPED_TRACE(k);
        frame(scene, k * kFrameMs);
        scene.runFlashes();
        const FlashEvent &flash = scene.getFlash(0);
        const float expected = 1.0f - 0.03f * std::min(k, 34);
        EXPECT_NEAR(flash.alpha, expected, 1e-4f);
        EXPECT_EQ(flash.finished, k >= 34);
        if (k == 1) {
            EXPECT_NEAR(centreLevel(), 0.97 * 255, 1.5);
            // The quad stays in the render area and leaves texturing on, blending off.
            EXPECT_EQ(GLContext::readPixel(kCentreX, 5)[0], 0);
            EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
            EXPECT_FALSE(glIsEnabled(GL_BLEND));
        }
        if (k >= 34) {
            EXPECT_EQ(centreLevel(), 0);
        }
    }
    glDisable(GL_TEXTURE_2D);
}

TEST_F(TimedEvents, StartFlashDoesNotRestartARunningFlash)
{
    ProbeScene scene;
    frame(scene, 0);
    scene.drawFlash();
    EXPECT_TRUE(scene.isBeatFlashIdle());
    EXPECT_EQ(centreLevel(), 0);

    scene.startFlash();
    scene.drawFlash();
    EXPECT_NEAR(scene.getBeatFlashAlpha(), 0.97f, 1e-5f);
    EXPECT_NEAR(centreLevel(), 0.97 * 255, 1.5);
    frame(scene, 10);
    scene.startFlash();
    scene.drawFlash();
    EXPECT_NEAR(scene.getBeatFlashAlpha(), 0.94f, 1e-5f);

    int frames = 2;
    while (!scene.isBeatFlashIdle() && frames < 100) {
        frame(scene, 10);
        scene.drawFlash();
        ++frames;
    }
    EXPECT_EQ(frames, 34);
    EXPECT_LT(scene.getBeatFlashAlpha(), 0.0f);
    // Once over, a start begins a new flash at full strength.
    scene.startFlash();
    EXPECT_FALSE(scene.isBeatFlashIdle());
    EXPECT_EQ(scene.getBeatFlashAlpha(), 1.0f);
    glDisable(GL_TEXTURE_2D);
}

TEST_F(TimedEvents, WordsAreLaidOutCentredWithTheNarrowLetterShifted)
{
    ProbeScene scene;
    scene.addText("", 0, 100, 0, 0);
    EXPECT_EQ(scene.getLetterCount(), 0);
    scene.addText("ice", 500, 2000, 0.0f, 1.5f);
    scene.addText("I i", 0, 100, 10.0f, -1.0f);

    struct Expected { char c; float x; float y; int start; int end; };
    const Expected expected[] = {
        {'i', -3.95f, 1.5f, 500, 2500}, {'c', -1.75f, 1.5f, 600, 2600}, {'e', 1.75f, 1.5f, 700, 2700},
        {'I', 4.75f, -1.0f, 0, 100},    {' ', 8.25f, -1.0f, 100, 200},  {'i', 13.05f, -1.0f, 200, 300},
    };
    ASSERT_EQ(scene.getLetterCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const TextLetter &l = scene.getLetter(i);
        EXPECT_EQ(std::string(l.text), std::string(1, expected[i].c));
        EXPECT_FLOAT_EQ(l.x, expected[i].x);
        EXPECT_EQ(l.y, expected[i].y);
        EXPECT_EQ(l.start, expected[i].start);
        EXPECT_EQ(l.end, expected[i].end);
        EXPECT_EQ(l.scale, 0.0f);
        EXPECT_EQ(l.speed, 0.008f);
        EXPECT_EQ(l.direction, 1.0f);
        EXPECT_TRUE(l.growing);
        EXPECT_FALSE(l.active);
    }
}

class LetterAnimation : public TimedEvents
{
protected:
    void SetUp() override
    {
        TimedEvents::SetUp();
        if (IsSkipped())
            return;
        if (!std::filesystem::exists("data/digital.ttf"))
            GTEST_SKIP() << "font data/digital.ttf not built";
    }

    // Lit pixels of the render area.
    static int litPixels()
    {
        const std::vector<unsigned char> rgb = GLContext::readRenderArea();
        return static_cast<int>(std::count_if(rgb.begin(), rgb.end(), [](unsigned char v) { return v > 40; }));
    }
};

TEST_F(LetterAnimation, LettersGrowHoldShrinkAndNeverReturnVisible)
{
    struct Case { int duration; int minHold; int maxHold; };
    // Frames held at full size: none beyond the turn when the window is shorter than the growth.
    for (const Case c : {Case{1500, 45, 52}, Case{300, 0, 1}}) {
        SCOPED_TRACE(c.duration);
        ProbeScene scene(true);
        scene.addText("A", 0, c.duration, 0.0f, 2.0f);
        std::vector<float> scales;
        int visibleAtFull = 0;
        for (int t = 0; t <= 2000 + c.duration; t += kFrameMs) {
            frame(scene, t);
            scene.drawTexts();
            const float scale = scene.getLetter(0).scale;
            if (scale == 0.8f && visibleAtFull == 0)
                visibleAtFull = litPixels();
            scales.push_back(scale);
        }
        EXPECT_EQ(scales[0], 0.0f);                  // not yet started at local time 0
        EXPECT_EQ(scales[1], 0.0f);                  // switched on after the frame at 10 ms
        EXPECT_NEAR(scales[2], 0.008f, 1e-6f);
        const auto peak = std::max_element(scales.begin(), scales.end());
        EXPECT_EQ(*peak, 0.8f);
        EXPECT_TRUE(std::is_sorted(scales.begin(), peak));
        const auto fall = std::find_if(peak, scales.end(), [](float s) { return s < 0.8f; });
        const int hold = static_cast<int>(fall - peak) - 1;
        EXPECT_GE(hold, c.minHold);
        EXPECT_LE(hold, c.maxHold);
        EXPECT_TRUE(std::is_sorted(fall, scales.end(), std::greater<float>()));
        EXPECT_EQ(scales.back(), 0.0f);
        EXPECT_FALSE(scene.getLetter(0).active);
        EXPECT_GT(visibleAtFull, 500);

        // Seeking back into the window brings only an invisible item of scale 0.
        for (int t = 100; t <= 2000 + c.duration; t += 50) {
            frame(scene, t);
            scene.drawTexts();
            ASSERT_EQ(scene.getLetter(0).scale, 0.0f) << t;
            if (t == 200) {
                EXPECT_EQ(litPixels(), 0);
            }
        }
        EXPECT_FALSE(scene.getLetter(0).active);
    }
}

// A letter at scale s stands in eye space, scaled by s, turned by (1 - s) 90 - 13 degrees about (0, 1, 1)
// and coloured (1, 1, 1, s): with lighting off its picture matches that transform and colour applied by hand.
TEST_F(LetterAnimation, LettersTiltAndFadeWithTheirScale)
{
    ProbeScene scene(true);
    scene.addText("A", 0, 5000, -1.0f, 2.0f);
    engine->setFieldOfView(75);  // as the scenes show their letters
    const TextLetter &letter = scene.getLetter(0);
    constexpr unsigned kJitterSeed = 7;  // the same jitter draw for both pictures
    // A white texture, so the letters show their colour as it is.
    GLuint white = 0;
    const unsigned char texel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    int checked = 0;
    for (int t = 0; t <= 1200; t += kFrameMs) {
        frame(scene, t);
        glBindTexture(GL_TEXTURE_2D, white);
        glDisable(GL_LIGHTING);
        std::srand(kJitterSeed);
        scene.drawTexts();
        const float s = letter.scale;
        if (!(t == 150 || t == 500 || t == 1200))
            continue;
        SCOPED_TRACE("scale " + std::to_string(s));
        ASSERT_GT(s, 0.0f);
        const std::vector<unsigned char> drawn = GLContext::readRenderArea();

        GLContext::fillRenderArea(0, 0, 0);
        glBindTexture(GL_TEXTURE_2D, white);
        glDisable(GL_LIGHTING);
        std::srand(kJitterSeed);
        glPushMatrix();
        glLoadIdentity();
        glScalef(s, s, s);
        glColor4f(1, 1, 1, s);
        glRotatef((1 - s) * 90 - 13, 0, 1, 1);
        scene.renderer()->draw("A", letter.x, letter.y);  // centred by addText
        glPopMatrix();
        const std::vector<unsigned char> expected = GLContext::readRenderArea();

        int lit = 0, differing = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            lit += expected[i] > 20;
            differing += std::abs(drawn[i] - expected[i]) > 2;
        }
        EXPECT_GT(lit, 100);
        EXPECT_EQ(differing, 0);
        ++checked;
    }
    EXPECT_EQ(checked, 3);
    EXPECT_EQ(letter.scale, 0.8f);  // turned 77 degrees at the start, 5 at full size
    glEnable(GL_LIGHTING);
    glDeleteTextures(1, &white);
    engine->setFieldOfView(25);
}

TEST_F(LetterAnimation, LetterWhoseWindowIsOverOnTheFirstFrameNeverShows)
{
    ProbeScene scene(true);
    scene.addText("AB", 0, 100, 0.0f, 0.0f);
    for (int t = 5000; t < 6500; t += kFrameMs) {
        frame(scene, t);
        scene.drawTexts();
        ASSERT_FALSE(scene.getLetter(0).active) << t;
        ASSERT_FALSE(scene.getLetter(1).active) << t;
    }
    EXPECT_EQ(litPixels(), 0);
}

TEST_F(TimedEvents, AddingBeyondTheTablesAddsNothing)
{
    ProbeScene scene;
    std::vector<float> targets(kMaxFlashes + 2, 0.0f);
    for (int i = 0; i < kMaxFlashes + 2; ++i)
        scene.addFlash(&targets[i], 1.0f, i, false);
    EXPECT_EQ(scene.getFlashCount(), kMaxFlashes);

    const std::string longText(kMaxLetters + 44, 'x');
    scene.addText(longText.c_str(), 0, 100, 0, 0);
    scene.addText("more", 0, 100, 0, 0);
    EXPECT_EQ(scene.getLetterCount(), kMaxLetters);
    EXPECT_EQ(scene.getFlashCount(), kMaxFlashes);
    EXPECT_EQ(scene.getFlash(0).time, 0);  // the table after the letters is intact
    EXPECT_EQ(scene.getFlash(0).target, &targets[0]);

    frame(scene, 1000);
    scene.runFlashes();
    EXPECT_EQ(std::count(targets.begin(), targets.end(), 1.0f), kMaxFlashes);
    EXPECT_EQ(targets[kMaxFlashes], 0.0f);
    EXPECT_EQ(targets[kMaxFlashes + 1], 0.0f);
}

}  // namespace
