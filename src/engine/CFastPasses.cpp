#include "engine/CFastPasses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/CEngine.h"
#include "engine/CGlowReach.h"
#include "engine/PassConstants.h"

namespace {

using namespace PassConstants;

constexpr float kMaxLevel = 255.0f;               // full intensity of an 8-bit channel

// Texture units of the two-texture passes.
constexpr GLint kFirstUnit = 0;
constexpr GLint kSecondUnit = 1;

// The frame buffer's arithmetic in 8-bit levels (0 to 255 held in floats, all exact):
// level() turns a texture sample into its level (llvmpipe filters 8-bit textures in 8 bits, so every
// sample is a whole level and the rounding only removes float error); mul8() is how a blend
// multiplies two levels ((ab + (ab >> 8) + 128) >> 8).
const char *const kLevelMaths = R"(
vec3 level(vec3 x)
{
    return floor(x * 255.0 + 0.5);
}
vec3 mul8(vec3 a, vec3 b)
{
    vec3 ab = a * b;
    return floor((ab + floor(ab / 256.0) + 128.0) / 256.0);
}
)";

// Overlay-space quad with its texture coordinate, as the fixed-function passes draw it.
const char *const kPlainVertex = R"(#version 110
varying vec2 uv;
void main()
{
    gl_Position = ftransform();
    uv = gl_MultiTexCoord0.xy;
}
)";

// Frame squeezed onto the scratch square, then multiplied by itself twice: the channels cubed. Where
// the cube is black nothing is written (the square was cleared to black), so an occlusion query tells
// whether the frame has any glow at all.
const char *const kCubeFragment = R"(
uniform sampler2D frame;
varying vec2 uv;
void main()
{
    vec3 s = level(texture2D(frame, uv).rgb);
    vec3 cube = mul8(mul8(s, s), s);
    if (cube.r + cube.g + cube.b == 0.0)
        discard;
    gl_FragColor = vec4(cube / 255.0, 1.0);
}
)";

// The four stretched taps' coordinates: at each corner exactly what the blended quads give it.
const char *const kBlurVertex = R"(#version 110
uniform vec2 axis;    // (1, 0) stretches horizontally, (0, 1) vertically
uniform vec4 insets;  // texture-coordinate inset of taps 1 to 4
varying vec2 uv;
varying vec4 taps12;
varying vec4 taps34;
vec2 inset(float d)
{
    vec2 lo = d * axis;
    vec2 hi = 1.0 - lo;
    return gl_MultiTexCoord0.xy * hi + (1.0 - gl_MultiTexCoord0.xy) * lo;
}
void main()
{
    gl_Position = ftransform();
    uv = gl_MultiTexCoord0.xy;
    taps12 = vec4(inset(insets.x), inset(insets.y));
    taps34 = vec4(inset(insets.z), inset(insets.w));
}
)";

// Six taps of weight 1/11, each rounded before it is added; the unstretched one counts twice.
const char *const kBlurFragment = R"(
uniform sampler2D glow;
uniform float weight;  // 8-bit level of the tap alpha
varying vec2 uv;
varying vec4 taps12;
varying vec4 taps34;
vec3 tap(vec2 c)
{
    return mul8(level(texture2D(glow, c).rgb), vec3(weight));
}
void main()
{
    vec3 sum = 2.0 * tap(uv) + tap(taps12.xy) + tap(taps12.zw) + tap(taps34.xy) + tap(taps34.zw);
    gl_FragColor = vec4(min(sum, 255.0) / 255.0, 1.0);
}
)";

// The glow spread back to full size by the same linear filtering, ten times, over the frame.
const char *const kSumFragment = R"(
uniform sampler2D glow;
uniform sampler2D frame;
varying vec2 uv;
void main()
{
    vec3 sum = 10.0 * level(texture2D(glow, uv).rgb) + level(texture2D(frame, uv).rgb);
    gl_FragColor = vec4(min(sum, 255.0) / 255.0, 1.0);
}
)";

// Fifteen zoomed layers' coordinates, layer 0 being the frame itself.
const char *const kRadialVertex = R"(#version 110
uniform float insets[15];
varying vec2 uv;
varying vec4 layers[7];  // layers 1 to 14, two per vector
vec2 inset(float d)
{
    vec2 lo = vec2(d);
    vec2 hi = 1.0 - lo;
    return gl_MultiTexCoord0.xy * hi + (1.0 - gl_MultiTexCoord0.xy) * lo;
}
void main()
{
    gl_Position = ftransform();
    uv = gl_MultiTexCoord0.xy;
    for (int i = 0; i < 7; ++i)
        layers[i] = vec4(inset(insets[2 * i + 1]), inset(insets[2 * i + 2]));
}
)";

const char *const kRadialFragment = R"(
uniform sampler2D frame;
uniform float weights[15];  // 8-bit level of each layer's alpha
varying vec2 uv;
varying vec4 layers[7];
vec3 layer(vec2 c, float w)
{
    return mul8(level(texture2D(frame, c).rgb), vec3(w));
}
void main()
{
    vec3 f = level(texture2D(frame, uv).rgb);
    vec3 sum = f + mul8(f, vec3(weights[0]));
    sum += layer(layers[0].xy, weights[1]) + layer(layers[0].zw, weights[2]);
    sum += layer(layers[1].xy, weights[3]) + layer(layers[1].zw, weights[4]);
    sum += layer(layers[2].xy, weights[5]) + layer(layers[2].zw, weights[6]);
    sum += layer(layers[3].xy, weights[7]) + layer(layers[3].zw, weights[8]);
    sum += layer(layers[4].xy, weights[9]) + layer(layers[4].zw, weights[10]);
    sum += layer(layers[5].xy, weights[11]) + layer(layers[5].zw, weights[12]);
    sum += layer(layers[6].xy, weights[13]) + layer(layers[6].zw, weights[14]);
    gl_FragColor = vec4(min(sum, 255.0) / 255.0, 1.0);
}
)";

const char *const kRepeatFragment = R"(
uniform sampler2D frame;
uniform float count;
uniform float weight;  // 8-bit level of the alpha
varying vec2 uv;
void main()
{
    vec3 f = level(texture2D(frame, uv).rgb);
    gl_FragColor = vec4(min(f + count * mul8(f, vec3(weight)), 255.0) / 255.0, 1.0);
}
)";

// A fragment shader source: the version line, the level maths, then the body.
struct FragmentSource
{
    char text[4096];
    explicit FragmentSource(const char *body)
    {
        std::snprintf(text, sizeof text, "#version 110\n%s%s", kLevelMaths, body);
    }
};

void bindUnit(GLint unit, GLuint texture)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

int CFastPasses::blendLevel(float value)
{
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<int>(std::nearbyint(clamped * kMaxLevel));  // single-precision product, ties to even
}

void CFastPasses::build()
{
    if (attempted)
        return;
    attempted = true;
    if (!CShaderProgram::supported())
        return;
    const bool ok = cubeProgram.build("glow cube", kPlainVertex, FragmentSource(kCubeFragment).text) &&
                    blurProgram.build("glow blur", kBlurVertex, FragmentSource(kBlurFragment).text) &&
                    sumProgram.build("glow sum", kPlainVertex, FragmentSource(kSumFragment).text) &&
                    radialProgram.build("radial blur", kRadialVertex, FragmentSource(kRadialFragment).text) &&
                    repeatProgram.build("frame repeat", kPlainVertex, FragmentSource(kRepeatFragment).text);
    if (!ok)
        return;

    blurAxis = blurProgram.uniform("axis");
    blurInsets = blurProgram.uniform("insets");
    blurWeight = blurProgram.uniform("weight");
    repeatCount = repeatProgram.uniform("count");
    repeatWeight = repeatProgram.uniform("weight");

    // The constant uniforms: texture units, the blur's taps and the radial layers as the blended
    // passes step them (floats accumulated one step at a time).
    glUseProgram(cubeProgram.id());
    glUniform1i(cubeProgram.uniform("frame"), kFirstUnit);
    glUseProgram(blurProgram.id());
    glUniform1i(blurProgram.uniform("glow"), kFirstUnit);
    glUniform4f(blurInsets, kGlowTapInset * 1, kGlowTapInset * 2, kGlowTapInset * 3, kGlowTapInset * 4);
    glUniform1f(blurWeight, static_cast<float>(blendLevel(kGlowTapAlpha)));
    glUseProgram(sumProgram.id());
    glUniform1i(sumProgram.uniform("glow"), kFirstUnit);
    glUniform1i(sumProgram.uniform("frame"), kSecondUnit);
    glUseProgram(radialProgram.id());
    glUniform1i(radialProgram.uniform("frame"), kFirstUnit);
    float insets[kRadialLayers], weights[kRadialLayers];
    float uv = 0.0f, alpha = kRadialAlphaStart;
    for (int i = 0; i < kRadialLayers; ++i) {
        insets[i] = uv;
        weights[i] = static_cast<float>(blendLevel(alpha));
        uv += kRadialInsetStep;
        alpha -= kRadialAlphaStep;
    }
    glUniform1fv(radialProgram.uniform("insets"), kRadialLayers, insets);
    glUniform1fv(radialProgram.uniform("weights"), kRadialLayers, weights);
    glUseProgram(repeatProgram.id());
    glUniform1i(repeatProgram.uniform("frame"), kFirstUnit);
    glUseProgram(0);

    glGenQueries(1, &litQuery);
    glGenSamplers(1, &nearestSampler);
    glSamplerParameteri(nearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(nearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    built = true;
}

void CFastPasses::beginPass(GLuint copyTexture)
{
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, copyTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, kRenderOffsetY, kRenderWidth, kRenderHeight);
    engine.beginOverlay(0, 0);
    glDisable(GL_BLEND);
}

void CFastPasses::endPass(GLuint copyTexture, float alpha)
{
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, copyTexture);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glEnable(GL_BLEND);
    engine.endOverlay();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}

void CFastPasses::scissor(const ScreenRect &area, int originY, const GLint *bound)
{
    int x0 = area.x, y0 = originY + area.y, x1 = x0 + area.width, y1 = y0 + area.height;
    if (bound) {
        x0 = std::max(x0, bound[0]);
        y0 = std::max(y0, bound[1]);
        x1 = std::min(x1, bound[0] + bound[2]);
        y1 = std::min(y1, bound[1] + bound[3]);
    }
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void CFastPasses::restoreScissor(GLboolean enabled, const GLint box[4])
{
    glScissor(box[0], box[1], box[2], box[3]);
    if (!enabled)
        glDisable(GL_SCISSOR_TEST);
}

void CFastPasses::drawWith(const CShaderProgram &program)
{
    glUseProgram(program.id());
    engine.drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
}

void CFastPasses::glow(GLuint copyTexture, GLuint glowTexture, const ScreenRect *lit)
{
    // Passes draw only where they can light a pixel; the clears and copies still cover everything.
    const CGlowReach reach(lit ? *lit : ScreenRect{0, 0, kRenderWidth, kRenderHeight});
    // A scissor test already in force still bounds every step.
    const GLboolean scissorWas = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    const GLint *bound = scissorWas ? scissorBox : nullptr;
    beginPass(copyTexture);

    // The frame is in copyTexture now: the window may be cleared to black under the scratch square.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);

    // The scratch square at the window's lower-left corner, as in the blended pass.
    glViewport(0, 0, kGlowSize, kGlowSize);
    glEnable(GL_SCISSOR_TEST);
    scissor(reach.cube(), 0, bound);
    glBeginQuery(GL_ANY_SAMPLES_PASSED, litQuery);
    drawWith(cubeProgram);
    glEndQuery(GL_ANY_SAMPLES_PASSED);
    GLuint anyLit = GL_TRUE;
    glGetQueryObjectuiv(litQuery, GL_QUERY_RESULT, &anyLit);
    const bool glowing = anyLit != GL_FALSE;  // a dark frame's cube is black, and so is its glow
    if (glowing) {
        glBindTexture(GL_TEXTURE_2D, glowTexture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kGlowSize, kGlowSize);
        glUseProgram(blurProgram.id());
        glUniform2f(blurAxis, 0.0f, 1.0f);
        scissor(reach.vertical(), 0, bound);
        engine.drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kGlowSize, kGlowSize);
        glUniform2f(blurAxis, 1.0f, 0.0f);
        scissor(reach.horizontal(), 0, bound);
        engine.drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kGlowSize, kGlowSize);
    }

    // Clear colour + frame + 10 x glow; the blend adds the cleared colour, saturating like the passes.
    restoreScissor(scissorWas, scissorBox);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    scissor(reach.sum(), kRenderOffsetY, bound);
    glViewport(0, kRenderOffsetY, kRenderWidth, kRenderHeight);
    const bool blackClear = clear[0] == 0.0f && clear[1] == 0.0f && clear[2] == 0.0f;
    if (!blackClear)
        glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    if (!glowing) {
        // Without glow the sum is the clear colour plus the frame.
        glBindTexture(GL_TEXTURE_2D, copyTexture);
        glUseProgram(repeatProgram.id());
        glUniform1f(repeatCount, 0.0f);
        glBindSampler(kFirstUnit, nearestSampler);
        engine.drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
        glBindSampler(kFirstUnit, 0);
        endPass(copyTexture, kGlowTapAlpha);
        restoreScissor(scissorWas, scissorBox);
        return;
    }
    glActiveTexture(GL_TEXTURE0 + kSecondUnit);
    GLint secondUnitTexture = 0;  // whatever the scene left on that unit goes back afterwards
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &secondUnitTexture);
    glBindTexture(GL_TEXTURE_2D, copyTexture);
    glBindSampler(kSecondUnit, nearestSampler);
    glActiveTexture(GL_TEXTURE0 + kFirstUnit);
    drawWith(sumProgram);
    if (reach.wrapped().width > 0) {
        scissor(reach.wrapped(), kRenderOffsetY, bound);
        engine.drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    }
    glBindSampler(kSecondUnit, 0);
    bindUnit(kSecondUnit, static_cast<GLuint>(secondUnitTexture));
    glActiveTexture(GL_TEXTURE0 + kFirstUnit);

    endPass(copyTexture, kGlowTapAlpha);
    restoreScissor(scissorWas, scissorBox);
}

void CFastPasses::radialBlur(GLuint copyTexture)
{
    beginPass(copyTexture);
    drawWith(radialProgram);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The colour and texture coordinate the last blended layer leaves current.
    float inset = 0.0f, alpha = kRadialAlphaStart;
    for (int i = 1; i < kRadialLayers; ++i) {
        inset += kRadialInsetStep;
        alpha -= kRadialAlphaStep;
    }
    glTexCoord2f(1.0f - inset, 1.0f - inset);
    endPass(copyTexture, alpha);
}

void CFastPasses::addFrameRepeated(GLuint copyTexture, int count, float alpha)
{
    if (count > 0 && blendLevel(alpha) > 0) {
        beginPass(copyTexture);
        glUseProgram(repeatProgram.id());
        glUniform1f(repeatCount, static_cast<float>(count));
        glUniform1f(repeatWeight, static_cast<float>(blendLevel(alpha)));
        glBindSampler(kFirstUnit, nearestSampler);
        engine.drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
        glBindSampler(kFirstUnit, 0);
    } else {
        // Nothing to add: only the state the pass leaves.
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_DEPTH_TEST);
        engine.beginOverlay(0, 0);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    endPass(copyTexture, count > 0 ? alpha : 1.0f);
}
