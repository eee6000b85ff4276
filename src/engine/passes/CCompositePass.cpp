#include "engine/passes/CCompositePass.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/CRenderArea.h"
#include "engine/CGLFeatures.h"
#include "engine/passes/CLevelMaths.h"
#include "engine/passes/CNearestRead.h"
#include "engine/passes/CPassState.h"
#include "engine/passes/CTrailPass.h"
#include "engine/TextureSampling.h"

namespace {

constexpr int kVariants = 4;  // bit 0: green layer drawn, bit 1: blue layer drawn
constexpr int kDotsLayerIndex = 0;
constexpr int kFrameLayerIndex = 1;
constexpr int kGreenLayerIndex = 2;
constexpr int kBlueLayerIndex = 3;
constexpr int kDirtLayerIndex = 4;
constexpr int kUnits = 5;  // trail frame, dots, frame layer, tints, dirt layer
constexpr double kLevels = 255.0;
constexpr int kWholeLevel = 255;  // the level that multiplies a picture by one

const char *const kVertexSource =
    "void main() { gl_Position = ftransform(); }\n";

// Levels are whole numbers 0..255 held in floats. A baked layer holds its colour terms, already
// multiplied by its alpha as the blend does, and its alpha level; the tinted layers are multiplied here.
// A texel times a colour becomes a level as the fixed-function pipeline makes it: the float product
// times 255, rounded to the nearest level with ties to the even one (halfEven).
const char *const kFragmentHead =
    "uniform sampler2D frame;\n"
    "uniform sampler2D dots;\n"
    "uniform sampler2D frameLayer;\n"
    "uniform sampler2D tints;\n"
    "uniform sampler2D dirtLayer;\n"
    "uniform vec4 tint[2];\n"
    "uniform vec2 origin;\n"
    "uniform float dotsX;\n"
    "uniform float useFrame;\n"
    "uniform float frameLevel;\n"
    "uniform vec3 base;\n"
    "uniform vec3 fadeColour;\n"
    "uniform float fadeAlpha;\n"
    "uniform vec2 area;\n"
    "vec3 bakedOver(vec3 d, vec4 terms) { return min(terms.rgb * maxLevel + mul8(d, maxLevel - level(terms.a)), maxLevel); }\n"
    "vec3 tinted(vec3 d, vec4 texel, vec4 c) { vec4 s = halfEven(clamp(texel * c, 0.0, 1.0) * maxLevel); return over(d, s.rgb, s.a); }\n"
    "void main() {\n"
    "    vec2 p = gl_FragCoord.xy - origin;\n"
    "    vec2 uv = p / area;\n"
    "    vec3 d = useFrame > 0.5 ? mul8(level(texture2D(frame, uv).rgb), frameLevel) : base;\n"
    "    d = over(d, fadeColour, fadeAlpha);\n"
    "    float dx = p.x - dotsX;\n"
    "    float covered = step(0.0, dx) * step(dx, area.x - 0.5);\n"
    "    d = bakedOver(d, texture2D(dots, vec2(dx / area.x, uv.y)) * covered);\n"
    "    d = bakedOver(d, texture2D(frameLayer, uv));\n";
// Nearest whole, ties to even: GLSL 1.30's one instruction, or the same spelled out in 1.10.
const char *const kHalfEvenBuiltIn = "vec4 halfEven(vec4 x) { return roundEven(x); }\n";
const char *const kHalfEvenSpelled =
    "vec4 halfEven(vec4 x) { vec4 r = floor(x + 0.5); return r - vec4(equal(r - x, vec4(0.5))) * mod(r, 2.0); }\n";
const char *const kTintFetch = "    vec4 t = texture2D(tints, uv);\n";
const char *const kGreenLayer = "    d = tinted(d, t.rrrg, tint[0]);\n";
const char *const kBlueLayer = "    d = tinted(d, t.bbba, tint[1]);\n";
const char *const kFragmentTail =
    "    d = bakedOver(d, texture2D(dirtLayer, uv));\n"
    "    gl_FragColor = vec4(d / maxLevel, 1.0);\n"
    "}\n";

// The texels of a texture of the render size as a program samples them, grey ones as (L, L, L, A); false
// for another size.
bool readSampled(GLuint texture, const RenderSize &size, std::vector<unsigned char> &rgba)
{
    if (texture == 0)
        return false;
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0, height = 0, luminanceBits = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_LUMINANCE_SIZE, &luminanceBits);
    if (width != size.width || height != size.height)
        return false;
    const size_t texels = static_cast<size_t>(width) * height;
    rgba.resize(texels * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (luminanceBits == 0) {
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return true;
    }
    // As RGBA a grey texture would read back as (L, 0, 0, A).
    std::vector<unsigned char> greyAlpha(texels * 2);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, greyAlpha.data());
    for (size_t p = 0; p < texels; ++p) {
        rgba[p * 4] = rgba[p * 4 + 1] = rgba[p * 4 + 2] = greyAlpha[p * 2];
        rgba[p * 4 + 3] = greyAlpha[p * 2 + 1];
    }
    return true;
}

// The 8-bit level of a texel level times a colour, as the program's q8 gives it: exact wherever the
// product is not within float error of a half level, as for the show's colours 0, 1 and 0.6.
double colourLevel(unsigned char texel, GLfloat colour)
{
    const double x = std::fmin(std::fmax(texel * static_cast<double>(colour) / kLevels, 0.0), 1.0);
    return std::floor(x * kLevels + 0.5);
}

// A nearest-sampled RGBA texture of those texels at the render size; 0 where there are none.
GLuint uploadNearest(const std::vector<unsigned char> &rgba, const RenderSize &size)
{
    if (rgba.empty())
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    TextureSampling::setBound(GL_NEAREST, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return texture;
}

// A layer of fixed colour over any frame pixel d is terms + mul8(d, 255 - alpha): bakes, per texel, the
// terms mul8(colour level, alpha) and the alpha level. 0 where the texture cannot be read.
GLuint bakeLayer(GLuint texture, const GLfloat colour[4], const RenderSize &size)
{
    std::vector<unsigned char> rgba;
    if (!readSampled(texture, size, rgba))
        return 0;
    unsigned char levels[4][256];  // texel level x colour channel, per channel
    for (int c = 0; c < 4; ++c)
        for (int texel = 0; texel < 256; ++texel)
            levels[c][texel] = static_cast<unsigned char>(colourLevel(static_cast<unsigned char>(texel), colour[c]));
    std::vector<unsigned char> terms(256 * 256);  // level x alpha as the blend rounds it, at alpha x 256 + level
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int value = 0; value < 256; ++value)
            terms[alpha * 256 + value] = static_cast<unsigned char>(CLevelMaths::mul8(value, alpha));
    for (size_t p = 0; p < rgba.size(); p += 4) {
        const unsigned char alpha = levels[3][rgba[p + 3]];
        for (int c = 0; c < 3; ++c)
            rgba[p + c] = terms[alpha * 256 + levels[c][rgba[p + c]]];
        rgba[p + 3] = alpha;
    }
    return uploadNearest(rgba, size);
}

// The grey levels and alphas of two grey textures side by side, (first, alpha, second, alpha); 0 where
// either is not a grey image of the render size.
GLuint packGreyPair(GLuint first, GLuint second, const RenderSize &size)
{
    std::vector<unsigned char> a, b;
    if (!readSampled(first, size, a) || !readSampled(second, size, b))
        return 0;
    for (size_t p = 0; p < a.size(); p += 4) {
        if (a[p] != a[p + 1] || a[p] != a[p + 2] || b[p] != b[p + 1] || b[p] != b[p + 2])
            return 0;
        a[p + 1] = a[p + 3];
        a[p + 2] = b[p];
        a[p + 3] = b[p + 3];
    }
    return uploadNearest(a, size);
}

// Float colour to the 8-bit level the frame buffer stores.
float level(float value)
{
    return static_cast<float>(CLevelMaths::blendLevel(value));
}

bool sameColour(const GLfloat *a, const GLfloat *b, int channels)
{
    for (int c = 0; c < channels; ++c)
        if (a[c] != b[c])
            return false;
    return true;
}

}  // namespace

CCompositePass::~CCompositePass()
{
    const GLuint textures[] = {dotsBaked[0], dotsBaked[1], dotsBaked[2], dotsBaked[3], frameBaked, dirtBaked, tints};
    for (const GLuint texture : textures)
        if (texture != 0)
            glDeleteTextures(1, &texture);
}

void CCompositePass::bake(const OverlayLayer layers[kLayers], const GLuint *dotsChoices, int dotsChoiceCount)
{
    for (int i = 0; i < kLayers; ++i)
        baked[i] = layers[i];
    if (!CShaderProgram::supported() || dotsChoiceCount < 1 || dotsChoiceCount > kMaxDotsChoices)
        return;
    static const char *const names[kVariants] = {"overlays", "overlays+green", "overlays+blue", "overlays+green+blue"};
    for (int variant = 0; variant < kVariants; ++variant) {
        const bool builtIn = CGLFeatures::glsl130();
        std::string source = std::string(builtIn ? "#version 130\n" : "#version 110\n") + CLevelMaths::glsl() +
                             (builtIn ? kHalfEvenBuiltIn : kHalfEvenSpelled) + kFragmentHead;
        if (variant != 0)
            source += kTintFetch;
        if (variant & 1)
            source += kGreenLayer;
        if (variant & 2)
            source += kBlueLayer;
        source += kFragmentTail;
        if (!programs[variant].build(names[variant], kVertexSource, source.c_str()))
            return;
        const CShaderProgram &program = programs[variant];
        glUseProgram(program.id());
        glUniform1i(program.uniform("frame"), 0);
        glUniform1i(program.uniform("dots"), 1);
        glUniform1i(program.uniform("frameLayer"), 2);
        glUniform1i(program.uniform("tints"), 3);
        glUniform1i(program.uniform("dirtLayer"), 4);
        uniforms[variant] = Uniforms{program.uniform("origin"),     program.uniform("dotsX"),
                                     program.uniform("useFrame"),   program.uniform("frameLevel"),
                                     program.uniform("base"),       program.uniform("fadeColour"),
                                     program.uniform("fadeAlpha"),  {program.uniform("tint[0]"), program.uniform("tint[1]")},
                                     program.uniform("area")};
        glUseProgram(0);
    }

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    bool complete = true;
    for (int i = 0; i < dotsChoiceCount; ++i) {
        dotsSources[i] = dotsChoices[i];
        dotsBaked[i] = bakeLayer(dotsChoices[i], layers[kDotsLayerIndex].colour, area.size());
        dotsCount = i + 1;
        complete = complete && dotsBaked[i] != 0;
    }
    frameBaked = bakeLayer(layers[kFrameLayerIndex].texture, layers[kFrameLayerIndex].colour, area.size());
    dirtBaked = bakeLayer(layers[kDirtLayerIndex].texture, layers[kDirtLayerIndex].colour, area.size());
    if (complete && frameBaked && dirtBaked)
        tints = packGreyPair(layers[kGreenLayerIndex].texture, layers[kBlueLayerIndex].texture, area.size());
    glBindTexture(GL_TEXTURE_2D, bound);
}

int CCompositePass::dotsChoice(GLuint texture) const
{
    for (int i = 0; i < dotsCount; ++i)
        if (dotsSources[i] == texture)
            return i;
    return -1;
}

void CCompositePass::fadeReference(const GLfloat colour[3], float alpha)
{
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(colour[0], colour[1], colour[2], alpha);
    area.beginOverlay(0, 0);
    area.drawScreenQuad(0.0f, 0.0f, kOverlayWidth, kOverlayHeight, 0, 0);
    area.endOverlay();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

void CCompositePass::fadeFast(const GLfloat colour[3], float alpha)
{
    fade[0] = colour[0];
    fade[1] = colour[1];
    fade[2] = colour[2];
    fade[3] = alpha;
    const GLfloat current[4] = {colour[0], colour[1], colour[2], alpha};
    CPassState::leave(CPassState::plainQuad(current));
}

void CCompositePass::finishFade()
{
    if (fade[3] > 0.0f)
        fadeReference(fade, fade[3]);
    fade[3] = 0.0f;
}

void CCompositePass::overlaysReference(const OverlayLayer layers[kLayers])
{
    for (int i = 0; i < kLayers; ++i) {
        const OverlayLayer &layer = layers[i];
        glColor4fv(layer.colour);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        area.drawTexturedRect(layer.x, 0, kOverlayWidth, kOverlayHeight, layer.texture);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void CCompositePass::overlaysFast(const OverlayLayer layers[kLayers])
{
    if (drawInOnePass(layers)) {
        trail.takePending();
        fade[3] = 0.0f;
        return;
    }
    // What the program cannot draw goes as the reference's steps, in the order they would have come.
    trail.finishPending();
    finishFade();
    overlaysReference(layers);
}

bool CCompositePass::drawInOnePass(const OverlayLayer layers[kLayers])
{
    const int dots = layers[kDotsLayerIndex].texture ? dotsChoice(layers[kDotsLayerIndex].texture) : -1;
    if (!valid() || dots < 0 || !sameColour(layers[kDotsLayerIndex].colour, baked[kDotsLayerIndex].colour, 4))
        return false;  // an untextured layer is drawn in plain colour: the reference does that
    // A shift of a fraction of a pixel has the reference filter between texels, which the baked texels cannot.
    if ((static_cast<long long>(layers[kDotsLayerIndex].x) * area.getWidth()) % kOverlayWidth != 0)
        return false;
    for (int i = kFrameLayerIndex; i < kLayers; ++i) {
        const bool tinted = i == kGreenLayerIndex || i == kBlueLayerIndex;
        if (layers[i].texture != baked[i].texture || !sameColour(layers[i].colour, baked[i].colour, tinted ? 3 : 4))
            return false;
    }
    const bool green = layers[kGreenLayerIndex].colour[3] > 0.0f;
    const bool blue = layers[kBlueLayerIndex].colour[3] > 0.0f;
    const int variant = (green ? 1 : 0) | (blue ? 2 : 0);
    const CShaderProgram &program = programs[variant];
    const Uniforms &u = uniforms[variant];

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);

    glUseProgram(program.id());
    glUniform2f(u.origin, static_cast<float>(viewport[0]), static_cast<float>(viewport[1]));
    glUniform2f(u.area, static_cast<float>(area.getWidth()), static_cast<float>(area.getHeight()));
    // The layer's shift in overlay units, as render px.
    glUniform1f(u.dotsX, static_cast<float>(layers[kDotsLayerIndex].x) * area.pixelScale());
    // The frame under the layers: the trail texture when a scene pass copied the frame into it (times the
    // level of a mix left pending), else the plain clear colour.
    glUniform1f(u.useFrame, trail.holdsFrame() ? 1.0f : 0.0f);
    glUniform1f(u.frameLevel, static_cast<float>(trail.pending() ? trail.pendingLevel() : kWholeLevel));
    glUniform3f(u.base, level(clear[0]), level(clear[1]), level(clear[2]));
    glUniform3f(u.fadeColour, level(fade[0]), level(fade[1]), level(fade[2]));
    glUniform1f(u.fadeAlpha, level(fade[3]));
    for (int i = 0; i < 2; ++i) {
        const GLfloat *c = layers[kGreenLayerIndex + i].colour;
        glUniform4f(u.tint[i], c[0], c[1], c[2], c[3] < 0.0f ? 0.0f : c[3]);
    }
    const GLuint units[kUnits] = {trail.texture(), dotsBaked[dots], frameBaked, tints, dirtBaked};
    for (int unit = kUnits - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, units[unit]);
    }
    {
        const CNearestRead frame(GL_TEXTURE0, units[0]);
        glDisable(GL_BLEND);
        area.beginOverlay(0, 0);
        area.drawScreenQuad(0.0f, 0.0f, kOverlayWidth, kOverlayHeight, 0, 0);
        area.endOverlay();
    }

    // Back to what the reference layers leave: one unit in use, holding the last layer's texture.
    for (int unit = kUnits - 1; unit > 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    CPassState::leave(PassState{PassState::Off, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, PassState::Off, PassState::On,
                                true, {1.0f, 1.0f, 1.0f, 1.0f}, true, layers[kLayers - 1].texture});
    return true;
}

void CCompositePass::resize()
{
    OverlayLayer layers[kLayers];
    GLuint choices[kMaxDotsChoices] = {};
    for (int i = 0; i < kLayers; ++i)
        layers[i] = baked[i];
    const int count = dotsCount;
    for (int i = 0; i < count; ++i)
        choices[i] = dotsSources[i];
    if (count > 0)
        rebake(layers, choices, count);
}

void CCompositePass::rebake(const OverlayLayer layers[kLayers], const GLuint *dotsChoices, int dotsChoiceCount)
{
    GLuint *const made[] = {&dotsBaked[0], &dotsBaked[1], &dotsBaked[2], &dotsBaked[3], &frameBaked, &dirtBaked, &tints};
    for (GLuint *texture : made) {
        if (*texture != 0)
            glDeleteTextures(1, texture);
        *texture = 0;
    }
    dotsCount = 0;
    bake(layers, dotsChoices, dotsChoiceCount);
}
