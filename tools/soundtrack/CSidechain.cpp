/*
 * Lowers a per-frame gain curve that starts at unity, so triggers may come in any order.
 */
#include "CSidechain.h"

#include <algorithm>
#include <cmath>

#include "CStereoBuffer.h"

namespace {

constexpr double kFall = 0.004;      // s to reach full depth
constexpr double kHold = 0.09;       // s at full depth
constexpr double kRelease = 0.30;    // s back to unity
constexpr double kPi = 3.141592653589793;

}  // namespace

CSidechain::CSidechain(int64_t frames) : curve(static_cast<size_t>(frames), 1.0f) {}

void CSidechain::trigger(double at, float depth)
{
    const int64_t start = frameAt(at);
    const int64_t count = frameAt(kHold + kRelease);
    for (int64_t i = 0; i < count && start + i < static_cast<int64_t>(curve.size()); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double amount = 1.0;
        // Both limits count from the trigger, so full depth runs from 4 ms to 90 ms; at 0.24 s the
        // release is at half.
        if (t < kFall)
            amount = t / kFall;
        else if (t > kHold)
            amount = 0.5 + 0.5 * std::cos(kPi * (t - kHold) / kRelease);
        const float g = 1.0f - depth * static_cast<float>(amount);
        float &slot = curve[static_cast<size_t>(start + i)];
        // Where ducks overlap the deeper one wins; multiplying would go below both.
        slot = std::min(slot, g);
    }
}
