#include <gtest/gtest.h>

#include <vector>

#include "capture/BoxFilter.h"

namespace {

// Each output pixel is the mean of its factor x factor block, rounded half up, per channel, rows top-down.
TEST(BoxFilter, EachPixelIsItsBlocksMeanRounded)
{
    // 4 x 2 px, factor 2: two output pixels. Channel 0 blocks sum 7 (1.75 -> 2) and 6 (1.5 -> 2); channel 1
    // 5 (1.25 -> 1) and 1020 (255); channel 2 is flat and stays exactly as it was.
    const std::vector<unsigned char> rgb = {
        1, 1, 9,  2, 1, 9,    1, 255, 9,  2, 255, 9,
        2, 1, 9,  2, 2, 9,    1, 255, 9,  2, 255, 9,
    };
    std::vector<unsigned char> out(2 * 3, 0);
    BoxFilter::reduce(rgb.data(), 4, 2, 2, out.data());
    EXPECT_EQ(out, (std::vector<unsigned char>{2, 1, 9, 2, 255, 9}));
}

// Factor 3 over 3 x 6 px: two output rows, each the mean of its own three input rows only.
TEST(BoxFilter, BlocksDoNotReachIntoTheirNeighbours)
{
    std::vector<unsigned char> rgb(3 * 6 * 3, 0);
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            rgb[(3 * 3 + x) * 3 + c] = 90;  // input row 3, the first row of the second block
    std::vector<unsigned char> out(2 * 3, 7);
    BoxFilter::reduce(rgb.data(), 3, 6, 3, out.data());
    EXPECT_EQ(out, (std::vector<unsigned char>{0, 0, 0, 30, 30, 30}));
}

}  // namespace
