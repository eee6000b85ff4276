#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>

#include "ShowFiles.h"

namespace {

// The landscape reads the top-left 256x256 bytes of the surface, one byte per pixel.
TEST(HeightMap, LoadsAsAn8BitTerrainThatTheCameraFliesAbove)
{
    SDL_Surface *surface = SDL_LoadBMP(ShowFiles::kHeightMap);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    EXPECT_EQ(surface->format->BitsPerPixel, 8);
    EXPECT_EQ(surface->w, 256);
    EXPECT_EQ(surface->h, 256);
    const Uint8 *pixels = static_cast<const Uint8 *>(surface->pixels);
    auto height = [&](int column, int row) { return pixels[row * surface->pitch + column]; };

    int lowest = 255, highest = 0;
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column) {
            lowest = std::min<int>(lowest, height(column, row));
            highest = std::max<int>(highest, height(column, row));
        }
    EXPECT_LT(lowest, 30) << "no valleys";
    EXPECT_GT(highest, 220) << "no ridges";

    // The camera's eye stays within columns 100..156 and rows 93..163 at heights of 120 units or more
    // (one unit per grey level): the ground there must stay below it.
    int underCamera = 0;
    for (int row = 93; row <= 163; ++row)
        for (int column = 100; column <= 156; ++column)
            underCamera = std::max<int>(underCamera, height(column, row));
    EXPECT_LT(underCamera, 120);
    SDL_FreeSurface(surface);
}

}  // namespace
