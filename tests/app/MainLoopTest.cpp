#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <memory>
#include <vector>

#include "demo/CDemo.h"
#include "app/CMainLoop.h"
#include "support/GLContext.h"

namespace {

SDL_Event key(Uint8 type, SDLKey sym)
{
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    return event;
}

SDL_Event press(SDLKey sym)
{
    return key(SDL_KEYDOWN, sym);
}

// Queues events and handles every pending one as a pass of the loop does; true when the pass quits.
bool pass(CDemo *demo, std::vector<SDL_Event> events)
{
    for (SDL_Event &event : events)
        SDL_PushEvent(&event);
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        quit = CMainLoop::handleEvent(demo, event) || quit;
    return quit;
}

}  // namespace

TEST(MainLoop, SpaceXAndZPauseAndSeekARunningShowInTheOrderPressed)
{
    REQUIRE_GL();
    auto demo = std::make_unique<CDemo>();
    demo->frame(3000);
    testing::internal::CaptureStdout();
    // Paused by space, moved on by x while paused; a release and other keys do nothing; space resumes.
    EXPECT_FALSE(pass(demo.get(), {press(SDLK_SPACE), key(SDL_KEYUP, SDLK_SPACE), press(SDLK_x), press(SDLK_a),
                                   key(SDL_KEYUP, SDLK_ESCAPE)}));
    EXPECT_FALSE(demo->isRunning());
    EXPECT_EQ(demo->getTime(), 8000);
    demo->frame(500);
    EXPECT_EQ(demo->getTime(), 8000);
    EXPECT_FALSE(pass(demo.get(), {press(SDLK_SPACE)}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "toggle\ntoggle\n");
    EXPECT_TRUE(demo->isRunning());
    demo->frame(100);
    EXPECT_EQ(demo->getTime(), 8100);
    // z twice: back by 10000 ms, held at 0.
    EXPECT_FALSE(pass(demo.get(), {press(SDLK_z)}));
    EXPECT_EQ(demo->getTime(), 3100);
    EXPECT_FALSE(pass(demo.get(), {press(SDLK_z)}));
    EXPECT_EQ(demo->getTime(), 0);
}

TEST(MainLoop, EscapeOrWindowCloseQuitsAfterThePassAndTheClockEndsTheShowPast184000)
{
    REQUIRE_GL();
    auto demo = std::make_unique<CDemo>();
    EXPECT_TRUE(pass(demo.get(), {press(SDLK_ESCAPE)}));
    SDL_Event close{};
    close.type = SDL_QUIT;
    EXPECT_TRUE(pass(demo.get(), {close}));
    // Both in one pass, and a key after them: the pass goes on to the end, so x still seeks.
    EXPECT_TRUE(pass(demo.get(), {press(SDLK_ESCAPE), close, press(SDLK_x)}));
    EXPECT_EQ(demo->getTime(), 5000);

    struct Case
    {
        int engineMs;
        bool over;
    };
    for (const Case &c : {Case{0, false}, Case{100000, false}, Case{184000, false}, Case{184001, true},
                          Case{250000, true}})
        EXPECT_EQ(CMainLoop::isOver(c.engineMs), c.over) << c.engineMs;
}
