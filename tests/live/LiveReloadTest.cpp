/*
 * Tests live reloading against real files on disk. The tests prepare a folder of their own, load a
 * schedule or image from it, build a CLiveReload on the same paths and only then edit the files.
 * They wait until hasChanges() turns true, call apply() with the output streams captured, and
 * compare the printed lines, the schedule and the drawn pixels with what the edit should give. The
 * engine instance, the chosen data folder and the working directory are shared by the whole
 * process, so a test that changes one of the last two sets it back at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "demo/CDemo.h"
#include "demo/CEffectNode.h"
#include "live/CLiveReload.h"
#include "demo/CTrack.h"
#include "engine/CDataFolder.h"
#include "engine/CEngine.h"
#include "engine/CRenderPath.h"
#include "engine/CTextureManager.h"
#include "support/RecordingDemo.h"
#include "support/GLContext.h"
#include "support/PngFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
// Used through noticeBound(), and kept well below kGiveUpMs: a late notice then fails the bound
// with its measured time, instead of looking like one that never came.
constexpr int kNoticeMs = 500;     // ms within which a change on disk must be noticed (times ZORV_TIME_SCALE)
constexpr int kGiveUpMs = 10000;   // ms after which a test stops waiting for a notice that never comes

// A fresh folder for one test, with a gfx folder in it.
std::string freshFolder(const std::string &name)
{
    // Leftovers of an earlier run go first, so that no old script or image is loaded by mistake.
    // Creating the gfx folder creates its parent as well.
    const std::string folder = PngFixture::scratchPath(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/gfx");
    return folder;
}

// Writes text to path in place (one open, write and close).
void writeInPlace(const std::string &path, const std::string &text)
{
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the function returns. An existing file is truncated first.
    std::ofstream(path, std::ios::binary) << text;
}

// Writes text next to path and renames it over path, as editors that save atomically do.
void writeByRename(const std::string &path, const std::string &text)
{
    // The new file lies in the same folder as path, so the rename stays within one file system and
    // replaces path in one step: a reader sees the old text or the new, never half of it.
    writeInPlace(path + ".new", text);
    // ASSERT leaves only this helper, not the test that called it; it also needs the function to
    // return void.
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

// kNoticeMs, stretched for slowed (sanitized) builds.
int noticeBound()
{
    const char *scale = std::getenv("ZORV_TIME_SCALE");
    // Only whole factors above 1 stretch the bound: "4" gives 2000 ms, while an unset variable,
    // "0", "1.5" or a word leaves it at 500 ms, since atoi reads these as 0 or 1.
    return kNoticeMs * (scale && std::atoi(scale) > 1 ? std::atoi(scale) : 1);
}

// ms until reload has changes waiting; -1 when none come within kGiveUpMs.
int waitForNotice(const CLiveReload &reload)
{
    // steady_clock does not jump when the system time is set, so the measured wait is real elapsed
    // time.
    const Clock::time_point from = Clock::now();
    // The condition is tested before the first sleep, so a change that is already waiting gives
    // about 0 ms. The 5 ms poll adds little to the time measured.
    while (!reload.hasChanges()) {
        if (Clock::now() - from > std::chrono::milliseconds(kGiveUpMs))
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count());
}

std::string script(const char *nodes)
{
    return std::string("<demo><track name=\"main\">") + nodes + "</track></demo>\n";
}

// A one-colour RGBA image of width x height px.
PngFixture::Image solid(int width, int height, uint16_t r, uint16_t g, uint16_t b)
{
    PngFixture::Image image;
    image.width = width;
    image.height = height;
    // PNG colour type 6 is RGB with alpha, so each pixel takes four samples: a 4 x 4 image gets
    // 64. The alpha of 255 makes it opaque.
    image.colourType = 6;
    for (int i = 0; i < width * height; ++i)
        image.samples.insert(image.samples.end(), {r, g, b, 255});
    return image;
}

// The render-area pixel in the middle after texture was drawn over the whole area.
std::array<int, 3> drawnColour(GLuint texture)
{
    // Black first: if the draw left nothing, the pixel would read black and not the colour of an
    // earlier call.
    GLContext::fillRenderArea(0, 0, 0);
    glEnable(GL_TEXTURE_2D);
    // White leaves the texture's own colours unchanged where the two are multiplied. As the images
    // drawn are of one colour, their size does not affect the pixel read.
    glColor4f(1, 1, 1, 1);
    CEngine::instance()->drawTexturedRect(0, 0, kRenderWidth, kRenderHeight, texture);
    return GLContext::readPixel(kRenderWidth / 2, kRenderOffsetY + kRenderHeight / 2);
}

}  // namespace

TEST(LiveReload, ScheduleSavedByRenameMovesANodeAndTheNextFramesShowTheNewSceneAtTheSameTime)
{
    REQUIRE_GL();
    const std::string folder = freshFolder("schedule");
    const std::string path = folder + "/script.xml";
    writeInPlace(path, script("<effectnode name=\"twist\" startTime=\"0\" stopTime=\"8\"/>"
                              "<effectnode name=\"schack\" startTime=\"8\" stopTime=\"20\"/>"));
    RecordingDemo show;
    CDemo *demo = show.demo.get();
    demo->loadScript(path.c_str());
    CLiveReload reload(demo, CEngine::instance()->textureManager, path, folder + "/gfx");
    // One step to 5 s, inside twist's 0 to 8 s, so twist is drawn exactly once before the edit.
    demo->frame(5000);
    ASSERT_EQ(show.scene("twist")->drawn.size(), 1u);

    // The twist node now ends at 4 s: at 5 s the schack node shows.
    writeByRename(path, script("<effectnode name=\"twist\" startTime=\"0\" stopTime=\"4\"/>"
                               "<effectnode name=\"schack\" startTime=\"4\" stopTime=\"20\"/>"));
    const int noticed = waitForNotice(reload);
    // Checked apart from the upper bound, because the -1 for no notice would pass that one.
    EXPECT_GE(noticed, 0);
    EXPECT_LT(noticed, noticeBound());
    testing::internal::CaptureStdout();
    reload.apply();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "reloaded " + path + ": 1 track, 2 nodes\n");
    // Applying a schedule leaves the show's clock alone; the next frame goes on from 5000 ms.
    EXPECT_EQ(demo->getTime(), 5000);
    demo->frame(16);
    demo->frame(16);
    // Still the single draw from before the edit: twist ended at 4 s in the new schedule.
    EXPECT_EQ(show.scene("twist")->drawn.size(), 1u);
    // Each pair holds the time since the node's start and the show's time. With schack now
    // starting at 4 s, the first 16 ms step gives 5016 - 4000 = 1016, the second 1032.
    EXPECT_EQ(show.scene("schack")->drawn, (std::vector<std::pair<int, int>>{{1016, 5016}, {1032, 5032}}));
    EXPECT_FALSE(reload.hasChanges());
}

TEST(LiveReload, ASchedulethatDoesNotReadKeepsTheOldOneWithOneLineSayingWhy)
{
    REQUIRE_GL();
    const std::string folder = freshFolder("broken");
    const std::string path = folder + "/script.xml";
    const std::string good = script("<effectnode name=\"twist\" startTime=\"0\" stopTime=\"8\"/>");
    writeInPlace(path, good);
    RecordingDemo show;
    CDemo *demo = show.demo.get();
    demo->loadScript(path.c_str());
    CLiveReload reload(demo, CEngine::instance()->textureManager, path, folder + "/gfx");

    struct Case
    {
        const char *text;
        const char *fault;  // what the line must say is wrong
    };
    // Each text fails in its own way: cut off inside a tag, an unknown scene, a stop before the
    // start, a start that is no number, and a wrong root element. The good schedule is not written
    // again between cases, so it has to survive all five in memory.
    const Case cases[] = {
        {"<demo><track name=\"main\"><effectnode name=\"schack\" startTime=\"0\" stop", "not well-formed XML"},
        {"<demo><track name=\"main\"><effectnode name=\"chess\" startTime=\"0\" stopTime=\"8\"/></track></demo>",
         "node 1 names \"chess\", no scene of the show"},
        {"<demo><track name=\"main\"><effectnode name=\"schack\" startTime=\"8\" stopTime=\"4\"/></track></demo>",
         "node 1 (schack) stops at 4.000 s, before its start at 8.000 s"},
        {"<demo><track name=\"main\"><effectnode name=\"schack\" startTime=\"soon\" stopTime=\"4\"/></track></demo>",
         "1 elements without a name, or without a number for startTime or stopTime"},
        {"<schedule/>", "no <demo> element with a <track>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        writeInPlace(path, c.text);
        ASSERT_GE(waitForNotice(reload), 0);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        reload.apply();
        // Both captures end before any check, so that a failure message is not swallowed and the
        // next case can start new ones.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, "");
        // Position 0 means that the line begins with this text, not merely that it contains it.
        EXPECT_EQ(err.find("zorv: " + path + " not reloaded: "), 0u) << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << err;
        EXPECT_NE(err.find("The old schedule stays.\n"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        ASSERT_EQ(demo->getTracks().size(), 1u);
        ASSERT_EQ(demo->getTracks()[0]->getNodes().size(), 1u);
        // Three of the broken texts name schack, so a schedule taken over in part would show here
        // as another scene.
        EXPECT_EQ(demo->getTracks()[0]->getNodes()[0]->getScene(), show.scene("twist"));
    }
}

TEST(LiveReload, AnImageSavedByRenameShowsInTheSameTextureAndAnUnreadableOneKeepsTheOldTexels)
{
    REQUIRE_GL();
    const std::string folder = freshFolder("images");
    const std::string image = folder + "/gfx/tile.png";
    ASSERT_TRUE(PngFixture::write(image, solid(4, 4, 255, 0, 0)));
    RecordingDemo show;
    CDemo *demo = show.demo.get();
    CTextureManager *textures = CEngine::instance()->textureManager;
    const GLuint texture = textures->load(image.c_str());
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(drawnColour(texture), (std::array<int, 3>{255, 0, 0}));
    // No script.xml exists in this folder; the images alone are under test.
    CLiveReload reload(demo, textures, folder + "/script.xml", folder + "/gfx");

    // Another size as well as another colour, 8 x 2 after 4 x 4, so the reload has to cope with
    // new dimensions under the same texture name.
    ASSERT_TRUE(PngFixture::write(image + ".new", solid(8, 2, 0, 0, 255)));
    ASSERT_EQ(std::rename((image + ".new").c_str(), image.c_str()), 0);
    const int noticed = waitForNotice(reload);
    EXPECT_GE(noticed, 0);
    EXPECT_LT(noticed, noticeBound());
    testing::internal::CaptureStdout();
    reload.apply();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "reloaded " + image + "\n");
    // Scenes hold on to texture names, so the reload must refill the old texture; loading the path
    // again must still give that name.
    EXPECT_EQ(textures->load(image.c_str()), texture);
    EXPECT_EQ(drawnColour(texture), (std::array<int, 3>{0, 0, 255}));
    // One apply() that reloaded an image tells each scene once.
    for (const auto &scene : show.scenes)
        EXPECT_EQ(scene->reloads, 1) << scene->getName();

    // Cut short: the loader's line, and the texture keeps the blue; an image the show never loaded is not read.
    const std::vector<uint8_t> bytes = PngFixture::readBytes(image);
    // The first half of the bytes keeps the PNG signature but loses the end of the image.
    PngFixture::writeBytes(image, std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    ASSERT_TRUE(PngFixture::write(folder + "/gfx/unused.png", solid(4, 4, 0, 255, 0)));
    ASSERT_GE(waitForNotice(reload), 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    reload.apply();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"" + image + "\""), std::string::npos) << err;
    // A single line in all: the cut image is reported, and unused.png adds nothing here or on
    // stdout.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(drawnColour(texture), (std::array<int, 3>{0, 0, 255}));
    for (const auto &scene : show.scenes)
        EXPECT_EQ(scene->reloads, 1) << scene->getName();
}

// A data folder chosen elsewhere (installed, or ZORV_DATA) is the one watched, and its files reach the names the
// show gives them ("data/...").
TEST(LiveReload, EditsInAChosenDataFolderReachTheShowsNames)
{
    REQUIRE_GL();
    RecordingDemo show;  // its overlay images from the usual data folder
    CDemo *demo = show.demo.get();
    const std::string root = freshFolder("chosen");
    writeInPlace(root + "/script.xml", script("<effectnode name=\"twist\" startTime=\"0\" stopTime=\"8\"/>"));
    ASSERT_TRUE(PngFixture::write(root + "/gfx/tile.png", solid(4, 4, 255, 0, 0)));
    ASSERT_TRUE(CDataFolder::choose({CDataFolder::Place{root, "", ""}}));
    // A manager of this test's own, apart from the engine's; the same one must go to CLiveReload
    // for the texture to be refilled.
    CTextureManager textures(nullptr);
    testing::internal::CaptureStderr();
    const GLuint texture = textures.load("data/gfx/tile.png");
    demo->loadScript(CDataFolder::resolve("data/script.xml").c_str());
    // Takes the show's names, not resolved paths, yet the lines expected below name the files
    // under root.
    CLiveReload reload(demo, &textures, "data/script.xml", "data/gfx");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    ASSERT_TRUE(PngFixture::write(root + "/gfx/tile.png.new", solid(4, 4, 0, 255, 0)));
    ASSERT_EQ(std::rename((root + "/gfx/tile.png.new").c_str(), (root + "/gfx/tile.png").c_str()), 0);
    writeByRename(root + "/script.xml", script("<effectnode name=\"schack\" startTime=\"0\" stopTime=\"8\"/>"));
    const std::string image = "reloaded " + root + "/gfx/tile.png\n";
    const std::string schedule = "reloaded " + root + "/script.xml: 1 track, 1 node\n";
    std::string out;
    // Stops as soon as both lines have been printed, after two rounds at most. If one notice
    // covers both saves, a second wait would run into the time limit.
    for (int burst = 0; burst < 2 && (out.find(image) == std::string::npos || out.find(schedule) == std::string::npos);
         ++burst) {  // the two saves may be noticed apart
        ASSERT_GE(waitForNotice(reload), 0);
        testing::internal::CaptureStdout();
        reload.apply();
        out += testing::internal::GetCapturedStdout();
    }
    // Put back before the checks below, because a failing ASSERT among them leaves the test at
    // once and later tests would go on with this folder.
    ASSERT_TRUE(CDataFolder::choose({CDataFolder::Place{"data", "", ""}}));
    EXPECT_NE(out.find(image), std::string::npos) << out;
    EXPECT_NE(out.find(schedule), std::string::npos) << out;
    EXPECT_EQ(drawnColour(texture), (std::array<int, 3>{0, 255, 0}));
    ASSERT_EQ(demo->getTracks().size(), 1u);
    EXPECT_EQ(demo->getTracks()[0]->getNodes()[0]->getScene(), show.scene("schack"));
}

// The fast path bakes the overlay layers at start-up; a changed layer image must reach it as well.
TEST(LiveReload, AChangedOverlayLayerShowsOnBothRenderPaths)
{
    REQUIRE_GL();
    const std::string folder = freshFolder("overlays");
    std::filesystem::create_directories(folder + "/data");
    // Without a recursive option, copy takes the files directly in gfx and not those in
    // subfolders. It creates the target folder but not its parent, hence the line before. The edit
    // below then touches only the copy.
    std::filesystem::copy(GLContext::sourcePath("data/gfx"), folder + "/data/gfx");
    const std::string home = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(folder.c_str()), 0);
    CEngine *engine = GLContext::engineWithRenderTargets();  // the fast passes are built with them
    {
        // Built after the chdir, so relative "data/..." names lead to the copy. The inner block
        // ends the show and the watcher before the working directory changes back.
        RecordingDemo show;
        CDemo *demo = show.demo.get();
        CLiveReload reload(demo, CEngine::instance()->textureManager, "data/script.xml", "data/gfx");
        auto middle = [&](RenderMode mode) {
            // The path is read back after being set, so a mode that was not taken up fails here
            // and does not pass on the other path's picture.
            engine->setRenderPath(mode);
            EXPECT_EQ(engine->getRenderPath(), mode);
            demo->frame(16);
            return GLContext::readPixel(kRenderWidth / 2, kRenderOffsetY + kRenderHeight / 2);
        };
        // Not white beforehand, so the white found later must come from the new layer.
        EXPECT_NE(middle(RenderMode::Fast), (std::array<int, 3>{255, 255, 255}));

        // The top layer, drawn at full alpha, made opaque white: the whole frame turns white.
        ASSERT_TRUE(PngFixture::write("data/gfx/dirt.png.new", solid(kRenderWidth, kRenderHeight, 255, 255, 255)));
        ASSERT_EQ(std::rename("data/gfx/dirt.png.new", "data/gfx/dirt.png"), 0);
        ASSERT_GE(waitForNotice(reload), 0);
        testing::internal::CaptureStdout();
        reload.apply();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "reloaded data/gfx/dirt.png\n");
        EXPECT_EQ(middle(RenderMode::Fast), (std::array<int, 3>{255, 255, 255}));
        EXPECT_EQ(middle(RenderMode::Reference), (std::array<int, 3>{255, 255, 255}));
    }
    ASSERT_EQ(chdir(home.c_str()), 0);
}
