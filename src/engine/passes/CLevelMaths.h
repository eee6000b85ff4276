#pragma once

// The frame buffer's 8-bit arithmetic, once in C++ and once in GLSL, for the passes that compute in one
// program what the blend unit computes step by step.
class CLevelMaths
{
public:
    // mul8(a, b) == floor(a x b x kMul8Scale + kMul8Bias) for every pair of levels, in float arithmetic fused
    // or not: the middle of the window of (scale, bias) where that holds, 2.9e-4 wide, so float error
    // (under 5e-5 at 255) never crosses a whole level. Three operations in a program instead of seven.
    static constexpr float kMul8Scale = 0.0039214557f;
    static constexpr float kMul8Bias = 0.5018307f;

    // The 8-bit level the blend unit gives a colour or alpha value: clamped to [0, 1], times 255, ties to even.
    static int blendLevel(float value);
    // Two levels multiplied as the blend unit multiplies them: (ab + (ab >> 8) + 128) >> 8.
    static int mul8(int a, int b);
    // The factor that takes a texture sample (level / 255 as a float) straight to mul8(level, weight) in
    // texelTimes below.
    static float texelFactor(int weight);
    // GLSL 1.10 functions on levels held in floats (0 to 255, whole): level(x) turns a texture sample into
    // its level (llvmpipe filters 8-bit textures in 8 bits, so rounding only removes float error); mul8(a, b)
    // is mul8 above, per channel; texelTimes(sample, texelFactor(w)) is mul8(level(sample), w); over(d, s, a)
    // is d x (255 - a) + s x a, each product rounded as the blend unit rounds it and the sum saturated.
    static const char *glsl();
};
