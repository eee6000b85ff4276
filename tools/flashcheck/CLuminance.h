#pragma once

#include <cstdint>

// Relative luminance and the saturated-red measure of 8-bit sRGB pixels, both on linearised channels.
class CLuminance
{
public:
    CLuminance();

    // 0 (black) to 1 (white): 0.2126 R + 0.7152 G + 0.0722 B of the linear channels.
    float luminance(const std::uint8_t *rgb) const
    {
        return kRedWeight * linear[rgb[0]] + kGreenWeight * linear[rgb[1]] + kBlueWeight * linear[rgb[2]];
    }
    // (R - G - B) x 320 of the linear channels where R / (R + G + B) >= 0.8 (saturated red), else 0; never below 0.
    float redness(const std::uint8_t *rgb) const;
    // The linear value of one 8-bit sRGB channel, 0 to 1.
    float linearOf(std::uint8_t level) const { return linear[level]; }

    static constexpr float kRedWeight = 0.2126f;
    static constexpr float kGreenWeight = 0.7152f;
    static constexpr float kBlueWeight = 0.0722f;
    static constexpr float kSaturatedRed = 0.8f;  // R / (R + G + B) from which a red is saturated
    static constexpr float kRedScale = 320.0f;    // the red measure per unit of R - G - B

private:
    float linear[256];
};
