/*
 * Repeats the blend unit's 8-bit products, in integers for C++ and as GLSL text for programs, so
 * that both give the same level. A weight goes through blendLevel and then texelFactor, whose
 * result the GLSL texelTimes takes.
 */
#include "engine/passes/CLevelMaths.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr float kMaxLevel = 255.0f;  // full intensity of an 8-bit channel

const char *const kGlslBody = R"(
const float maxLevel = 255.0;
float level(float x)
{
    return floor(x * maxLevel + 0.5);
}
vec3 level(vec3 x)
{
    return floor(x * maxLevel + 0.5);
}
vec3 mul8(vec3 a, vec3 b)
{
    return floor(a * b * mul8Scale + mul8Bias);
}
vec3 mul8(vec3 a, float b)
{
    return floor(a * (b * mul8Scale) + mul8Bias);
}
vec3 texelTimes(vec3 sample, float factor)
{
    return floor(sample * factor + mul8Bias);
}
vec3 over(vec3 d, vec3 s, float a)
{
    return min(mul8(d, maxLevel - a) + mul8(s, a), maxLevel);
}
)";

// The constants as GLSL literals that read back as the very same floats.
std::string glslSource()
{
    char head[160];
    std::snprintf(head, sizeof head, "const float mul8Scale = %.9g;\nconst float mul8Bias = %.9g;\n",
                  CLevelMaths::kMul8Scale, CLevelMaths::kMul8Bias);
    return head + std::string(kGlslBody);
}

}  // namespace

int CLevelMaths::blendLevel(float value)
{
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<int>(std::nearbyint(clamped * kMaxLevel));  // single-precision product, ties to even
}

int CLevelMaths::mul8(int a, int b)
{
    const int ab = a * b;
    // Full intensity stays full: 255 x 255 = 65025 gives (65025 + 254 + 128) >> 8 = 255.
    return (ab + (ab >> 8) + 128) >> 8;
}

float CLevelMaths::texelFactor(int weight)
{
    // The 255 undoes the sample's division: level 100 at weight 23 gives 9.02, 9.52 with the bias,
    // so 9.
    return static_cast<float>(static_cast<double>(kMaxLevel) * weight * kMul8Scale);
}

const char *CLevelMaths::glsl()
{
    // Built once and kept, so the returned pointer stays valid after the call.
    static const std::string source = glslSource();
    return source.c_str();
}
