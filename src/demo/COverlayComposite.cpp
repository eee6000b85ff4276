#include "demo/COverlayComposite.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/CEngine.h"

namespace {

constexpr int kVariants = 4;  // bit 0: green layer drawn, bit 1: blue layer drawn
constexpr int kGreenLayerIndex = 2;
constexpr int kBlueLayerIndex = 3;

const char *const kVertexSource =
    "void main() { gl_Position = ftransform(); }\n";

// Levels are whole numbers 0..255 held in floats. q8 turns a colour into the frame buffer's 8-bit
// level; a level times an 8-bit alpha rounds as the blend does, to the nearest whole a x b / 255 (no
// product lies within float error of a half).
const char *const kFragmentHead =
    "uniform sampler2D frame;\n"
    "uniform sampler2D layer[5];\n"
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
    "    d = over(d, texture2D(layer[0], vec2(dx / area.x, uv.y)), colour[0], covered);\n"
    "    d = over(d, texture2D(layer[1], uv), colour[1], 1.0);\n";
const char *const kGreenLayer = "    d = over(d, texture2D(layer[2], uv), colour[2], 1.0);\n";
const char *const kBlueLayer = "    d = over(d, texture2D(layer[3], uv), colour[3], 1.0);\n";
const char *const kFragmentTail =
    "    d = over(d, texture2D(layer[4], uv), colour[4], 1.0);\n"
    "    gl_FragColor = vec4(d / 255.0, 1.0);\n"
    "}\n";

// Float colour to the 8-bit level the frame buffer stores.
float level(float value)
{
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<float>(static_cast<int>(clamped * 255.0f + 0.5f));
}

}  // namespace

COverlayComposite::COverlayComposite() : nearest(0)
{
    if (!CShaderProgram::supported())
        return;
    static const char *const names[kVariants] = {"overlays", "overlays+green", "overlays+blue", "overlays+green+blue"};
    for (int variant = 0; variant < kVariants; ++variant) {
        std::string source = kFragmentHead;
        if (variant & 1)
            source += kGreenLayer;
        if (variant & 2)
            source += kBlueLayer;
        source += kFragmentTail;
        if (!programs[variant].build(names[variant], kVertexSource, source.c_str()))
            return;
        const GLuint id = programs[variant].id();
        glUseProgram(id);
        glUniform1i(programs[variant].uniform("frame"), 0);
        for (int i = 0; i < kLayers; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "layer[%d]", i);
            glUniform1i(programs[variant].uniform(name), i + 1);
        }
        glUseProgram(0);
    }
    if (std::atof(reinterpret_cast<const char *>(glGetString(GL_VERSION))) >= 3.3) {
        glGenSamplers(1, &nearest);
        glSamplerParameteri(nearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(nearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(nearest, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(nearest, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

bool COverlayComposite::draw(bool frameInTrail, const GLfloat fade[4], const Layer layers[kLayers])
{
    for (int i = 0; i < kLayers; ++i)
        if (layers[i].texture == 0)
            return false;  // an untextured layer is drawn in plain colour: the reference does that
    const bool green = layers[kGreenLayerIndex].colour[3] > 0.0f;
    const bool blue = layers[kBlueLayerIndex].colour[3] > 0.0f;
    const CShaderProgram &program = programs[(green ? 1 : 0) | (blue ? 2 : 0)];
    CEngine *engine = CEngine::instance();

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat clear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);

    glUseProgram(program.id());
    glUniform2f(program.uniform("origin"), static_cast<float>(viewport[0]), static_cast<float>(viewport[1]));
    glUniform1f(program.uniform("dotsX"), static_cast<float>(layers[0].x));
    glUniform1f(program.uniform("useFrame"), frameInTrail ? 1.0f : 0.0f);
    glUniform3f(program.uniform("base"), level(clear[0]), level(clear[1]), level(clear[2]));
    glUniform4f(program.uniform("fade"), level(fade[0]), level(fade[1]), level(fade[2]), level(fade[3]) / 255.0f);
    for (int i = 0; i < kLayers; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "colour[%d]", i);
        const GLfloat *c = layers[i].colour;
        glUniform4f(program.uniform(name), c[0], c[1], c[2], c[3] < 0.0f ? 0.0f : c[3]);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, engine->getTrailTexture());
    for (int i = 0; i < kLayers; ++i) {
        glActiveTexture(GL_TEXTURE1 + i);
        glBindTexture(GL_TEXTURE_2D, layers[i].texture);
    }
    for (int unit = 0; unit <= kLayers && nearest; ++unit)
        glBindSampler(unit, nearest);

    glDisable(GL_BLEND);
    engine->beginOverlay(0, 0);
    engine->drawScreenQuad(0.0f, 0.0f, kRenderWidth, kRenderHeight, 0, 0);
    engine->endOverlay();
    glUseProgram(0);

    // Back to what the reference layers leave: one unit in use, holding the last layer's texture.
    for (int unit = 0; unit <= kLayers && nearest; ++unit)
        glBindSampler(unit, 0);
    for (int i = kLayers - 1; i >= 0; --i) {
        glActiveTexture(GL_TEXTURE1 + i);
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
