#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kSampleRate = 44100;  // Hz

// A mixing bus: two channels of float samples at kSampleRate, full scale 1.
class CStereoBuffer
{
public:
    explicit CStereoBuffer(int64_t frames) : left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames)) {}

    int64_t frames() const { return static_cast<int64_t>(left.size()); }
    // Adds one frame; frames outside the buffer are dropped.
    void add(int64_t frame, float l, float r)
    {
        if (frame >= 0 && frame < frames()) {
            left[static_cast<size_t>(frame)] += l;
            right[static_cast<size_t>(frame)] += r;
        }
    }

    std::vector<float> left;
    std::vector<float> right;
};

// Frame of a time in seconds.
inline int64_t frameAt(double seconds)
{
    return static_cast<int64_t>(seconds * kSampleRate + 0.5);
}
