/*
 * Adds fifteen ever more zoomed and fainter copies of the frame onto it, in one of two ways.
 * reference() blends one quad per layer, while fast() draws with a program that sums the layers
 * itself. Both versions take their insets and alphas from Layers, and build() must have succeeded
 * before fast() is used, since it loads those numbers into the program.
 */
#include "engine/passes/CRadialBlurPass.h"

#include "engine/CRenderArea.h"
#include "engine/passes/CLevelMaths.h"
#include "engine/passes/CPassState.h"
#include "engine/passes/PassConstants.h"

namespace {

using namespace PassConstants;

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

// level(f) puts the frame itself into the sum, which the blended quads find in the frame buffer.
// One clamp at the end equals a clamp after each addition, because no layer is negative. The array
// lengths 15 and 7, here and in the vertex source, must match kRadialLayers.
const char *const kRadialFragment = R"(
uniform sampler2D frame;
uniform float weights[15];  // texelFactor of each layer's alpha level
varying vec2 uv;
varying vec4 layers[7];
vec3 layer(vec2 c, float w)
{
    return texelTimes(texture2D(frame, c).rgb, w);
}
void main()
{
    vec3 f = texture2D(frame, uv).rgb;
    vec3 sum = level(f) + texelTimes(f, weights[0]);
    sum += layer(layers[0].xy, weights[1]) + layer(layers[0].zw, weights[2]);
    sum += layer(layers[1].xy, weights[3]) + layer(layers[1].zw, weights[4]);
    sum += layer(layers[2].xy, weights[5]) + layer(layers[2].zw, weights[6]);
    sum += layer(layers[3].xy, weights[7]) + layer(layers[3].zw, weights[8]);
    sum += layer(layers[4].xy, weights[9]) + layer(layers[4].zw, weights[10]);
    sum += layer(layers[5].xy, weights[11]) + layer(layers[5].zw, weights[12]);
    sum += layer(layers[6].xy, weights[13]) + layer(layers[6].zw, weights[14]);
    gl_FragColor = vec4(min(sum, maxLevel) / maxLevel, 1.0);
}
)";

// The layers' insets and alphas as the blended steps accumulate them, one float step at a time.
struct Layers
{
    float insets[kRadialLayers];
    float alphas[kRadialLayers];
    Layers()
    {
        // Layer 0 has inset 0 and alpha 0.3; layer 14 ends near inset 0.126 and alpha 0.1133, so
        // it stretches the range 0.126 to 0.874 over the whole area.
        float uv = 0.0f, alpha = kRadialAlphaStart;
        for (int i = 0; i < kRadialLayers; ++i) {
            insets[i] = uv;
            alphas[i] = alpha;
            uv += kRadialInsetStep;
            alpha -= kRadialAlphaStep;
        }
    }
};

}  // namespace

bool CRadialBlurPass::build()
{
    if (!buildFragment(program, "radial blur", kRadialVertex, kRadialFragment))
        return false;
    const Layers layers;
    float weights[kRadialLayers];
    for (int i = 0; i < kRadialLayers; ++i)
        weights[i] = CLevelMaths::texelFactor(CLevelMaths::blendLevel(layers.alphas[i]));
    // Uniform values stay with the program, so setting them once here is enough for every later
    // fast().
    glUseProgram(program.id());
    glUniform1i(program.uniform("frame"), 0);
    glUniform1fv(program.uniform("insets"), kRadialLayers, layers.insets);
    glUniform1fv(program.uniform("weights"), kRadialLayers, weights);
    glUseProgram(0);
    return true;
}

void CRadialBlurPass::reference(GLuint copyTexture)
{
    beginReference(copyTexture);
    const Layers layers;
    for (int i = 0; i < kRadialLayers; ++i) {
        glColor4f(1.0f, 1.0f, 1.0f, layers.alphas[i]);
        area.drawScreenQuad(layers.insets[i], layers.insets[i], kOverlayWidth, kOverlayHeight, 0, 0);
    }
    endReference();
}

void CRadialBlurPass::fast(GLuint copyTexture)
{
    beginFast(copyTexture);
    drawWith(program);
    area.endOverlay();
    // The colour's alpha is that of the last quad in reference(), about 0.1133, taken from the
    // same stepwise sum so that both versions leave the same value.
    CPassState::leave(CPassState::additive(GL_SRC_ALPHA, Layers().alphas[kRadialLayers - 1], copyTexture));
}
