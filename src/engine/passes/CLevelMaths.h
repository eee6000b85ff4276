#pragma once

// The frame buffer's 8-bit arithmetic, once in C++ and once in GLSL, for the passes that compute in one
// program what the blend unit computes step by step.
class CLevelMaths
{
public:
    // The 8-bit level the blend unit gives a colour or alpha value: clamped to [0, 1], times 255, ties to even.
    static int blendLevel(float value);
    // Two levels multiplied as the blend unit multiplies them: (ab + (ab >> 8) + 128) >> 8.
    static int mul8(int a, int b);
    // GLSL 1.10 functions on levels held in floats (0 to 255, whole): level(x) turns a colour or texture
    // sample into its level (llvmpipe filters 8-bit textures in 8 bits, so rounding only removes float
    // error); mul8(a, b) is mul8 above, per channel; over(d, s, a) is d x (255 - a) + s x a, each product
    // rounded as the blend unit rounds it and the sum saturated.
    static const char *glsl();
};
