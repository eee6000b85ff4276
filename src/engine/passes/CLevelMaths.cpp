#include "engine/passes/CLevelMaths.h"

#include <cmath>

namespace {

constexpr float kMaxLevel = 255.0f;  // full intensity of an 8-bit channel

const char *const kGlsl = R"(
const float maxLevel = 255.0;
float level(float x)
{
    return floor(clamp(x, 0.0, 1.0) * maxLevel + 0.5);
}
vec3 level(vec3 x)
{
    return floor(clamp(x, 0.0, 1.0) * maxLevel + 0.5);
}
vec4 level(vec4 x)
{
    return floor(clamp(x, 0.0, 1.0) * maxLevel + 0.5);
}
vec3 mul8(vec3 a, vec3 b)
{
    vec3 ab = a * b;
    return floor((ab + floor(ab / 256.0) + 128.0) / 256.0);
}
vec3 mul8(vec3 a, float b)
{
    return mul8(a, vec3(b));
}
vec3 over(vec3 d, vec3 s, float a)
{
    return min(mul8(d, maxLevel - a) + mul8(s, a), maxLevel);
}
)";

}  // namespace

int CLevelMaths::blendLevel(float value)
{
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<int>(std::nearbyint(clamped * kMaxLevel));  // single-precision product, ties to even
}

int CLevelMaths::mul8(int a, int b)
{
    const int ab = a * b;
    return (ab + (ab >> 8) + 128) >> 8;
}

const char *CLevelMaths::glsl()
{
    return kGlsl;
}
