#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/CShaderProgram.h"
#include "engine/passes/CLevelMaths.h"
#include "support/GLContext.h"

namespace {

constexpr int kLevels = 256;

// The blend unit's product of two levels, written out as it is documented: (ab + (ab >> 8) + 128) >> 8.
int blendProduct(int a, int b)
{
    const int ab = a * b;
    return (ab + ab / 256 + 128) / 256;
}

// The shortcut in single precision, once with separate roundings and once fused, as a program may run it.
int unfused(float x, float scale)
{
    volatile float product = x * scale;  // stored, so the compiler cannot fuse it with the add
    return static_cast<int>(std::floor(product + CLevelMaths::kMul8Bias));
}
int fused(float x, float scale)
{
    return static_cast<int>(std::floor(std::fma(x, scale, CLevelMaths::kMul8Bias)));
}

TEST(LevelMaths, ScaleAndBiasGiveTheBlendProductOfEveryPairOfLevels)
{
    const float inverse = 1.0f / 255.0f;  // a sampled level as the driver widens it: level x (1 / 255)
    int wrong = 0;
    for (int a = 0; a < kLevels; ++a)
        for (int b = 0; b < kLevels; ++b) {
            const int want = blendProduct(a, b);
            ASSERT_EQ(CLevelMaths::mul8(a, b), want) << a << " x " << b;
            const float sample = static_cast<float>(a) * inverse;
            const float factor = CLevelMaths::texelFactor(b);
            wrong += unfused(static_cast<float>(a * b), CLevelMaths::kMul8Scale) != want;
            wrong += fused(static_cast<float>(a * b), CLevelMaths::kMul8Scale) != want;
            wrong += unfused(static_cast<float>(a), b * CLevelMaths::kMul8Scale) != want;
            wrong += unfused(sample, factor) != want;
            wrong += fused(sample, factor) != want;
        }
    EXPECT_EQ(wrong, 0);
}

// The GLSL functions on this GL: every pair of levels through mul8 and texelTimes, read back whole.
TEST(LevelMaths, ProgramsMultiplyEveryPairOfLevelsAsTheBlendUnit)
{
    REQUIRE_GL();
    const char *vertex = "#version 110\nvoid main() { gl_Position = ftransform(); }\n";
    // x is the first level; y the second, or for texelTimes the row whose factor the uniform holds.
    const std::string fragment = std::string("#version 110\n") + CLevelMaths::glsl() +
        "uniform sampler2D levels;\n"
        "uniform float factor;\n"
        "uniform float sampled;\n"
        "void main() {\n"
        "    vec2 p = floor(gl_FragCoord.xy);\n"
        "    vec3 product = sampled > 0.5 ? texelTimes(texture2D(levels, vec2((p.x + 0.5) / 256.0, 0.5)).rgb, factor)\n"
        "                                 : mul8(vec3(p.x), vec3(p.y));\n"
        "    gl_FragColor = vec4(product / maxLevel, 1.0);\n"
        "}\n";
    CShaderProgram program;
    ASSERT_TRUE(program.build("level maths", vertex, fragment.c_str()));

    std::vector<unsigned char> ramp(kLevels * 3);
    for (int x = 0; x < kLevels; ++x)
        ramp[x * 3] = ramp[x * 3 + 1] = ramp[x * 3 + 2] = static_cast<unsigned char>(x);
    const GLuint texture = GLContext::makeTexture(GL_RGB, kLevels, 1, ramp.data(), GL_NEAREST);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, kLevels, kLevels);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kLevels, 0, kLevels, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glUseProgram(program.id());
    glUniform1i(program.uniform("levels"), 0);
    std::vector<unsigned char> read(kLevels * kLevels * 3);
    for (const bool sampled : {false, true}) {
        glUniform1f(program.uniform("sampled"), sampled ? 1.0f : 0.0f);
        for (int row = 0; row < (sampled ? kLevels : 1); ++row) {
            glUniform1f(program.uniform("factor"), CLevelMaths::texelFactor(row));
            const float y0 = sampled ? row : 0, y1 = sampled ? row + 1 : kLevels;
            glRectf(0, y0, kLevels, y1);
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kLevels, kLevels, GL_RGB, GL_UNSIGNED_BYTE, read.data());
        int wrong = 0, firstA = -1, firstB = -1;
        for (int b = 0; b < kLevels; ++b)
            for (int a = 0; a < kLevels; ++a)
                if (read[(b * kLevels + a) * 3 + 1] != blendProduct(a, b) && wrong++ == 0) {
                    firstA = a;
                    firstB = b;
                }
        EXPECT_EQ(wrong, 0) << (sampled ? "texelTimes" : "mul8") << ", first at " << firstA << " x " << firstB;
    }
    glUseProgram(0);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    glDeleteTextures(1, &texture);
}

}  // namespace
