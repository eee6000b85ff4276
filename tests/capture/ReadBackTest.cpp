#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <vector>

#include "capture/COfflineShow.h"
#include "engine/CEngine.h"
#include "engine/ShowPaths.h"

namespace {

constexpr int kFps = 25;             // frames per second of show time
constexpr int kFramesPerMoment = 3;  // consecutive frames drawn at each moment

// Opens the offline window as a capture does; false where there is no display.
bool openOfflineWindow()
{
    if (!std::getenv("DISPLAY"))
        return false;
    setenv("SDL_VIDEODRIVER", "x11", 0);
    return SDL_Init(SDL_INIT_VIDEO) == 0 && COfflineShow::openWindow("test");
}

}  // namespace

// A video's frames are read back one frame late, while the next one draws: each must be, byte for byte,
// what a read of the same frame right after its drawing gives (the still images' way, read by the driver
// as RGB where the read-back copies the frame's own BGRA in the GL's queue, reads the copy a frame later
// and reorders it).
TEST(ReadBack, FramesReadWhileTheNextDrawsAreTheFramesAsDrawn)
{
    ASSERT_EQ(access(ShowPaths::kScript, R_OK), 0) << "run from the repository root, where data/ is";
    if (!openOfflineWindow())
        GTEST_SKIP() << "no display for an OpenGL window";
    COfflineShow show(kFps, ShowPaths::kScript);
    const size_t bytes = static_cast<size_t>(kRenderWidth) * kRenderHeight * 3;
    std::deque<std::vector<unsigned char>> drawn;  // frames read at once, waiting for their late read
    std::vector<unsigned char> late(bytes);
    int compared = 0, differing = 0;
    auto takeOne = [&]() {
        ASSERT_TRUE(show.takeRenderArea(late.data()));
        ASSERT_FALSE(drawn.empty());
        differing += late != drawn.front() ? 1 : 0;
        ++compared;
        drawn.pop_front();
    };
    // Credits over the landscape, the clouds' text images and radial blur, the chessboard's glow.
    for (const int ms : {8400, 44000, 94000}) {
        show.seekTimeline(ms);
        for (int k = 1; k <= kFramesPerMoment; ++k) {
            show.renderAt(ms + COfflineShow::frameTime(k, kFps));
            drawn.emplace_back(bytes);
            show.readRenderArea(drawn.back().data());
            show.startReadBack();
            if (show.pendingReadBacks() == COfflineShow::kReadBacks)
                takeOne();
        }
    }
    while (show.pendingReadBacks() > 0)
        takeOne();
    EXPECT_EQ(compared, 3 * kFramesPerMoment);
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(show.takeRenderArea(late.data()));
}
