#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Gain curve that ducks the music under every kick, the pump of dance music.
class CSidechain
{
public:
    explicit CSidechain(int64_t frames);

    // Ducks by depth (0 to 1) from at (seconds), fully for a moment, then releases.
    void trigger(double at, float depth);
    // Gain at frame, 1 where nothing ducks.
    float gain(int64_t frame) const { return curve[static_cast<size_t>(frame)]; }

private:
    std::vector<float> curve;
};
