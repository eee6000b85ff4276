/*
 * Lays the fade and the five overlay layers over the picture in a single pass, with the blend
 * arithmetic done in a fragment shader instead of by GL blending. The constructor builds one
 * program for each combination of visible tint layers and packs the four grey fixed textures into
 * two. draw picks the program from the tint alphas, or returns false without drawing when the
 * layers are not the ones packed. After a pass it sets the GL state to what layer-by-layer drawing
 * would leave.
 */
#include "demo/COverlayComposite.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/CEngine.h"

namespace {

constexpr int kVariants = 4;  // bit 0: green layer drawn, bit 1: blue layer drawn
// Both indices refer to the bottom-first layer order, the same one the colour array in the shader
// follows.
constexpr int kGreenLayerIndex = 2;
constexpr int kBlueLayerIndex = 3;
constexpr int kUnits = 4;         // frame, dots, the packed fixed layers, the packed tinted layers
constexpr int kSampledUnits = 2;  // frame and dots take the nearest sampler; the packs sample nearest

// ftransform applies the current fixed-function matrices, so the quad is placed by them. No
// texture coordinates are passed on, since the fragment shader works them out from gl_FragCoord.
const char *const kVertexSource =
    "void main() { gl_Position = ftransform(); }\n";

// Levels are whole numbers 0..255 held in floats. q8 turns a colour into the frame buffer's 8-bit
// level; a level times an 8-bit alpha rounds as the blend does, to the nearest whole a x b / 255 (no
// product lies within float error of a half).
const char *const kFragmentHead =
    "uniform sampler2D frame;\n"
    "uniform sampler2D dots;\n"
    "uniform sampler2D frameDirt;\n"
    "uniform sampler2D tints;\n"
    "uniform vec4 colour[5];\n"
    "uniform vec2 origin;\n"
    "uniform float dotsX;\n"
    "uniform float useFrame;\n"
    "uniform vec3 base;\n"
    "uniform vec4 fade;\n"
    "const vec2 area = vec2(1024.0, 512.0);\n"
    "const float perLevel = 1.0 / 255.0;\n"
    "vec4 q8(vec4 x) { return floor(clamp(x, 0.0, 1.0) * 255.0 + 0.5); }\n"
    "vec3 over(vec3 d, vec4 texel, vec4 c, float covered) {\n"
    "    vec4 s = q8(texel * c);\n"
    "    float a = s.a * covered * perLevel;\n"
    "    return floor(s.rgb * a + 0.5) + floor(d * (1.0 - a) + 0.5);\n"
    "}\n"
    "void main() {\n"
    "    vec2 p = gl_FragCoord.xy - origin;\n"
    "    vec2 uv = p / area;\n"
    "    vec3 d = useFrame > 0.5 ? q8(texture2D(frame, uv)).rgb : base;\n"
    "    d = floor(fade.rgb * fade.a + 0.5) + floor(d * (1.0 - fade.a) + 0.5);\n"
    "    float dx = p.x - dotsX;\n"
    "    float covered = step(0.0, dx) * step(dx, area.x - 0.5);\n"
    "    d = over(d, texture2D(dots, vec2(dx / area.x, uv.y)), colour[0], covered);\n"
    "    vec4 fixedLayers = texture2D(frameDirt, uv);\n"
    "    d = over(d, fixedLayers.rrrg, colour[1], 1.0);\n";
// Left out of variant 0, which draws neither tint and so saves the read.
const char *const kTintFetch = "    vec4 tint = texture2D(tints, uv);\n";
// The packed texture keeps green's grey and alpha in r and g, blue's in b and a, and the swizzle
// spreads them to a full texel again. For a white opaque texel, colour (0.5, 1, 0.5, 0.2) and a
// background of 100, red gets 26 + 80 = 106 and green 51 + 80 = 131.
const char *const kGreenLayer = "    d = over(d, tint.rrrg, colour[2], 1.0);\n";
const char *const kBlueLayer = "    d = over(d, tint.bbba, colour[3], 1.0);\n";
// Dirt is the top layer and therefore comes last. The division turns whole levels back into the 0
// to 1 range that gl_FragColor takes.
const char *const kFragmentTail =
    "    d = over(d, fixedLayers.bbba, colour[4], 1.0);\n"
    "    gl_FragColor = vec4(d / 255.0, 1.0);\n"
    "}\n";

// Grey and alpha of a 1024x512 grey texture into channels (offset, offset + 1) of rgba; false when
// the texture has another size or colour.
bool packGreyAlpha(GLuint texture, std::vector<unsigned char> &texels, std::vector<unsigned char> &rgba, int offset)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // This has to come before any read: glGetTexImage writes the whole image, and the buffers are
    // sized for exactly one render area.
    if (texture == 0 || width != kRenderWidth || height != kRenderHeight)
        return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLint luminanceBits = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_LUMINANCE_SIZE, &luminanceBits);
    if (luminanceBits > 0) {
        // Read as RGBA a grey texture would give (level, 0, 0, alpha).
        glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, texels.data());
        // texels has room for 4 bytes a pixel, so a quarter of its size is the pixel count here
        // too, although this read fills 2 bytes a pixel.
        for (size_t p = 0; p < texels.size() / 4; ++p) {
            rgba[p * 4 + offset] = texels[p * 2];
            rgba[p * 4 + offset + 1] = texels[p * 2 + 1];
        }
        return true;
    }
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    for (size_t p = 0; p < texels.size() / 4; ++p) {
        const unsigned char *t = &texels[p * 4];
        // One channel can stand for three only if they are equal, so a single coloured texel
        // rejects the texture.
        if (t[0] != t[1] || t[1] != t[2])
            return false;
        rgba[p * 4 + offset] = t[0];
        rgba[p * 4 + offset + 1] = t[3];
    }
    return true;
}

// Float colour to the 8-bit level the frame buffer stores.
float level(float value)
{
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    // Adding 0.5 before the cast rounds to nearest as q8 does in the shader: 0.5 becomes 128.
    return static_cast<float>(static_cast<int>(clamped * 255.0f + 0.5f));
}

}  // namespace

COverlayComposite::COverlayComposite(GLuint frameLayer, GLuint greenLayer, GLuint blueLayer, GLuint dirtLayer)
    : nearest(0), sources{frameLayer, greenLayer, blueLayer, dirtLayer}, packed{0, 0}
{
    if (!CShaderProgram::supported())
        return;
    static const char *const names[kVariants] = {"overlays", "overlays+green", "overlays+blue", "overlays+green+blue"};
    for (int variant = 0; variant < kVariants; ++variant) {
        std::string source = kFragmentHead;
        if (variant != 0)
            source += kTintFetch;
        if (variant & 1)
            source += kGreenLayer;
        if (variant & 2)
            source += kBlueLayer;
        source += kFragmentTail;
        // Leaving early keeps nearest and packed at 0, which the destructor takes as nothing to
        // delete.
        if (!programs[variant].build(names[variant], kVertexSource, source.c_str()))
            return;
        const CShaderProgram &program = programs[variant];
        // glUniform calls act on the program in use, and the values stay with it, so the sampler
        // units need setting only once. They must match the order of units in draw.
        glUseProgram(program.id());
        glUniform1i(program.uniform("frame"), 0);
        glUniform1i(program.uniform("dots"), 1);
        glUniform1i(program.uniform("frameDirt"), 2);
        glUniform1i(program.uniform("tints"), 3);
        glUseProgram(0);
    }

    // Two reads instead of four: the grey layers' level and alpha side by side, sampled nearest.
    const size_t texelBytes = static_cast<size_t>(kRenderWidth) * kRenderHeight * 4;
    std::vector<unsigned char> texels(texelBytes), fixedLayers(texelBytes), tints(texelBytes);
    GLint bound = 0;
    // Packing and uploading both rebind the 2D texture, so the caller's binding is saved here and
    // put back afterwards.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Evaluation stops at the first texture that does not fit; packed then stays at 0 for both,
    // never half filled.
    const bool grey = packGreyAlpha(frameLayer, texels, fixedLayers, 0) && packGreyAlpha(dirtLayer, texels, fixedLayers, 2) &&
                      packGreyAlpha(greenLayer, texels, tints, 0) && packGreyAlpha(blueLayer, texels, tints, 2);
    if (grey) {
        glGenTextures(2, packed);
        const std::vector<unsigned char> *pixels[2] = {&fixedLayers, &tints};
        for (int i = 0; i < 2; ++i) {
            glBindTexture(GL_TEXTURE_2D, packed[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kRenderWidth, kRenderHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels[i]->data());
        }
    }
    glBindTexture(GL_TEXTURE_2D, bound);

    // Sampler objects are core from GL 3.3. atof reads just the leading number, so a version
    // string starting with 4.6.0 counts as 4.6; below 3.3 nearest stays 0 and the textures' own
    // filters apply.
    if (std::atof(reinterpret_cast<const char *>(glGetString(GL_VERSION))) >= 3.3) {
        glGenSamplers(1, &nearest);
        glSamplerParameteri(nearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(nearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(nearest, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(nearest, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

COverlayComposite::~COverlayComposite()
{
    // One call creates both ids, so the first speaks for the pair.
    if (packed[0] != 0)
        glDeleteTextures(2, packed);
    if (nearest != 0)
        glDeleteSamplers(1, &nearest);
}

bool COverlayComposite::draw(bool frameInTrail, const GLfloat fade[4], const Layer layers[kLayers])
{
    if (!valid() || layers[0].texture == 0)
        return false;  // an untextured layer is drawn in plain colour: the reference does that
    // Layers 1 to 4 correspond to sources 0 to 3. The packed textures hold copies of those images,
    // so another id here would show the wrong picture; ids are compared, not pixels.
    for (int i = 1; i < kLayers; ++i)
        if (layers[i].texture != sources[i - 1])
            return false;
    const bool green = layers[kGreenLayerIndex].colour[3] > 0.0f;
    const bool blue = layers[kBlueLayerIndex].colour[3] > 0.0f;
    // A green alpha of 0.1 with a blue one of -0.05 selects program 1, which has no code for the
    // blue layer.
    const CShaderProgram &program = programs[(green ? 1 : 0) | (blue ? 2 : 0)];
    CEngine *engine = CEngine::instance();

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);

    glUseProgram(program.id());
    // gl_FragCoord counts from the window's corner, so the viewport's origin is subtracted to get
    // positions within the picture.
    glUniform2f(program.uniform("origin"), static_cast<float>(viewport[0]), static_cast<float>(viewport[1]));
    // The dots cover 1024 columns from this position on: at -100 they lie over columns 0 to 923,
    // and the columns to the right of that get none.
    glUniform1f(program.uniform("dotsX"), static_cast<float>(layers[0].x));
    glUniform1f(program.uniform("useFrame"), frameInTrail ? 1.0f : 0.0f);
    // The clear colour serves as the background when useFrame is 0 and the trail texture is not
    // taken.
    glUniform3f(program.uniform("base"), level(clear[0]), level(clear[1]), level(clear[2]));
    // The fade colour stays in levels of 0 to 255, while its alpha is rounded to a level and
    // scaled back to a factor: 0.5 becomes 128 / 255.
    glUniform4f(program.uniform("fade"), level(fade[0]), level(fade[1]), level(fade[2]), level(fade[3]) / 255.0f);
    for (int i = 0; i < kLayers; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "colour[%d]", i);
        const GLfloat *c = layers[i].colour;
        glUniform4f(program.uniform(name), c[0], c[1], c[2], c[3] < 0.0f ? 0.0f : c[3]);
    }
    const GLuint units[kUnits] = {engine->getTrailTexture(), layers[0].texture, packed[0], packed[1]};
    // Counting down leaves unit 0 active for the drawing that follows.
    for (int unit = kUnits - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, units[unit]);
    }
    for (int unit = 0; unit < kSampledUnits && nearest; ++unit)
        glBindSampler(unit, nearest);

    // The shader already writes the blended result, so blending it again would apply the layers
    // wrongly.
    glDisable(GL_BLEND);
    engine->beginOverlay(0, 0);
    engine->drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    engine->endOverlay();
    glUseProgram(0);

    // Back to what the reference layers leave: one unit in use, holding the last layer's texture.
    for (int unit = 0; unit < kSampledUnits && nearest; ++unit)
        glBindSampler(unit, 0);
    for (int unit = kUnits - 1; unit > 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, layers[kLayers - 1].texture);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);  // the last layer quad's last corner
    return true;
}
