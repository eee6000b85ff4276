/*
 * Averages one source block per output pixel and colour channel, reading the caller's picture
 * directly and keeping nothing between calls.
 */
#include "capture/BoxFilter.h"

#include <cstddef>

namespace BoxFilter {

void reduce(const unsigned char *rgb, int width, int height, int factor, unsigned char *out)
{
    const int outWidth = width / factor, outHeight = height / factor;
    const unsigned count = static_cast<unsigned>(factor * factor);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int y = 0; y < outHeight; ++y) {
        const unsigned char *top = rgb + static_cast<size_t>(y) * factor * rowBytes;
        unsigned char *to = out + static_cast<size_t>(y) * outWidth * 3;
        for (int x = 0; x < outWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (int dy = 0; dy < factor; ++dy) {
                    const unsigned char *from = top + dy * rowBytes + static_cast<size_t>(x) * factor * 3 + c;
                    for (int dx = 0; dx < factor; ++dx)
                        sum += from[dx * 3];
                }
                // Half of count is added so the division rounds to nearest instead of down: at
                // factor 2 a sum of 1018 gives (1018 + 2) / 4 = 255, where plain division gives
                // 254.
                to[static_cast<size_t>(x) * 3 + c] = static_cast<unsigned char>((sum + count / 2) / count);
            }
    }
}

}  // namespace BoxFilter
