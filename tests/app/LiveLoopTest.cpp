#include <gtest/gtest.h>

#include <SDL/SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/CMusic.h"
#include "demo/CDemo.h"
#include "live/CLiveTools.h"
#include "app/CMainLoop.h"
#include "app/CShowWindow.h"
#include "engine/CEngine.h"
#include "engine/ShowPaths.h"
#include "show/CShow.h"

// A live session that uses none of the makers' keys draws the pictures of the loop without them, frame for
// frame, even with the readout shown: each loop runs in a process of its own (same start, same frames, same
// keys) and writes the timeline time, the beat and a hash of the whole frame buffer the passes read, per frame.
namespace {

constexpr const char *kVariable = "ZORV_LIVE_LOOP";  // set in the child processes: "plain" or "tools"
constexpr const char *kOutVariable = "ZORV_LIVE_LOOP_OUT";
constexpr int kFrames = 40;

// FNV-1a over the bytes.
uint64_t hash(const std::vector<unsigned char> &bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

SDL_Event press(SDLKey sym)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.keysym.sym = sym;
    return event;
}

// The viewer's keys before frame k: a pause from 8 to 11, then x seven times (35 s on).
std::vector<SDLKey> keysBefore(int k)
{
    if (k == 8 || k == 11)
        return {SDLK_SPACE};
    if (k == 20)
        return std::vector<SDLKey>(7, SDLK_x);
    return {};
}

// The keys of one pass, handed to the loop one at a time.
struct Events
{
    const std::vector<SDL_Event> &queue;
    size_t next_;

    static bool next(SDL_Event *event, void *self)
    {
        Events *events = static_cast<Events *>(self);
        if (events->next_ >= events->queue.size())
            return false;
        *event = events->queue[events->next_++];
        return true;
    }
};

std::string read(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The child: runs only when the test below starts it.
TEST(LiveLoopChild, DrawsTheFramesTheParentAsksFor)
{
    const char *variant = std::getenv(kVariable);
    const char *out = std::getenv(kOutVariable);
    if (!variant || !out)
        GTEST_SKIP() << "run by LiveLoop.WithoutTheNewKeysThePicturesAreThoseOfTheLoopWithoutThem";
    const bool tools = std::string(variant) == "tools";
    setenv("SDL_VIDEODRIVER", "x11", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    CShowWindow window(false, kWindowWidth, kWindowHeight, false);
    ASSERT_TRUE(window.open("zorv-live-loop-test"));
    CShow show(CShow::Music::Silent);
    CDemo *demo = show.getDemo();
    CLiveTools *live = tools ? new CLiveTools(demo, show.getEngine()->textureManager, ShowPaths::kScript,
                                              ShowPaths::kImageFolder, ShowPaths::kReadoutFonts)
                             : nullptr;
    if (live) {
        ASSERT_TRUE(live->handleEvent(press(SDLK_F1)));
    }
    CMainLoop loop(&show, &window, live, false);

    std::ofstream lines(out);
    std::vector<unsigned char> target(static_cast<size_t>(kWindowWidth) * kWindowHeight * 3);
    Uint32 ticks = 0;
    testing::internal::CaptureStdout();  // "toggle" and the render size lines
    loop.begin(ticks, 0, 0);
    // The loop handles a pass's events after its step, so the keys before frame k come with pass k - 1.
    std::vector<SDL_Event> pending;  // keysBefore(0) is empty
    for (int k = 0; k < kFrames; ++k) {
        pending.clear();
        for (SDLKey key : keysBefore(k + 1))
            pending.push_back(press(key));
        ticks += k < 20 ? 40 : 250;  // ms
        Events events{pending, 0};
        ASSERT_TRUE(loop.pass(ticks, &Events::next, &events));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, target.data());
        lines << demo->getTime() << " " << show.getEngine()->music->getBeat() << " " << hash(target) << "\n";
    }
    testing::internal::GetCapturedStdout();
    delete live;
}

TEST(LiveLoop, WithoutTheNewKeysThePicturesAreThoseOfTheLoopWithoutThem)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string dir = std::string(ZORV_BINARY_DIR) + "/test-scratch/live-loop-" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    auto child = [&](const char *variant) {
        return std::string(kVariable) + "=" + variant + " " + kOutVariable + "='" + dir + "/" + variant + ".txt' '" +
               self + "' --gtest_filter=LiveLoopChild.* > '" + dir + "/" + variant + ".log' 2>&1";
    };
    const std::string command =
        "cd '" + std::string(ZORV_SOURCE_DIR) + "' && { " + child("plain") + " & " + child("tools") + "; wait; }";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const std::string plain = read(dir + "/plain.txt"), tools = read(dir + "/tools.txt");
    std::istringstream rows(plain);
    std::set<std::string> pictures;
    std::string time, beat, picture;
    int frames = 0, beats = 0;
    while (rows >> time >> beat >> picture) {
        ++frames;
        beats += beat != "0";
        pictures.insert(picture);
    }
    EXPECT_EQ(frames, kFrames) << read(dir + "/plain.log");
    EXPECT_GT(pictures.size(), 30u);  // the show moved
    EXPECT_GT(beats, 3);
    EXPECT_EQ(tools, plain) << read(dir + "/tools.log");
    std::filesystem::remove_all(dir);
}
