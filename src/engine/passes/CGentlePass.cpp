/*
 * Limits how fast the brightness of each block of the picture may change and how much contrast a
 * moving region may show. apply() copies the frame, reduces it to block levels and then to
 * regions, moves the shown levels towards their softened targets, and redraws the frame from those
 * results. Two frame copies and two sets of shown levels alternate through current, so a call
 * reads what the call before it wrote. The programs and textures are made by the first apply() and
 * adapted whenever the render size changes.
 */
#include "engine/passes/CGentlePass.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/CGLFeatures.h"
#include "engine/CRenderArea.h"

namespace {

// Has to match the loop bound 64 in kLevelFragment: a larger block would be read only in part,
// while its sums would still be divided by the full block area.
constexpr int kMaxBlockSide = 64;     // px a block may be a side (the level program's loop bound)
constexpr float kMsPerSecond = 1000.0f;
constexpr int kMaxStepMs = 100;       // ms a single frame may move the shown levels by (a long first frame)
// The picture program reads the most textures, four; apply() saves and restores this many units.
constexpr int kUnits = 4;             // texture units the pass reads through

// Only the picture program samples by uv; the three reducing programs find their block or region
// from gl_FragCoord.
const char *const kVertex = R"(#version 130
out vec2 uv;
void main()
{
    gl_Position = ftransform();
    uv = gl_MultiTexCoord0.xy;
}
)";

// sRGB to linear and back, and relative luminance: shared by every program.
const char *const kLight = R"(#version 130
vec3 linear(vec3 c)
{
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 encoded(vec3 c)
{
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
float luminance(vec3 c)
{
    return dot(c, vec3(0.2126, 0.7152, 0.0722));
}
uniform float maxRange;  // relative luminance a moving region may span
uniform vec2 motion;     // mean change a frame where softening starts and where it is whole
// The factor a region (mean, lowest, highest, mean change) scales its contrast by about its mean.
float softening(vec4 region)
{
    float range = region.b - region.g;
    return mix(1.0, range > maxRange ? maxRange / range : 1.0, smoothstep(motion.x, motion.y, region.a));
}
)";

// One texel per block: mean, lowest, highest luminance and mean change from the last frame.
const char *const kLevelFragment = R"(
uniform sampler2D frame;
uniform sampler2D previous;
uniform ivec2 block;  // px
uniform ivec2 size;   // px of the render area
in vec2 uv;
out vec4 result;
void main()
{
    ivec2 origin = ivec2(gl_FragCoord.xy) * block;
    float sum = 0.0, change = 0.0, low = 1.0, high = 0.0;
    for (int j = 0; j < 64; ++j) {
        if (j >= block.y) break;
        for (int i = 0; i < 64; ++i) {
            if (i >= block.x) break;
            ivec2 p = min(origin + ivec2(i, j), size - 1);
            float y = luminance(linear(texelFetch(frame, p, 0).rgb));
            float before = luminance(linear(texelFetch(previous, p, 0).rgb));
            sum += y;
            change += abs(y - before);
            low = min(low, y);
            high = max(high, y);
        }
    }
    float n = float(block.x * block.y);
    result = vec4(sum / n, low, high, change / n);
}
)";

// One texel per pattern region from its blocks: mean of the means, lowest, highest, mean change.
const char *const kRegionFragment = R"(
uniform sampler2D levels;
uniform int blocks;       // a side of a region
uniform ivec2 grid;       // blocks across and down
in vec2 uv;
out vec4 result;
void main()
{
    ivec2 origin = ivec2(gl_FragCoord.xy) * blocks;
    vec4 sum = vec4(0.0);
    float low = 1.0, high = 0.0, n = 0.0;
    for (int j = 0; j < 8; ++j) {
        if (j >= blocks) break;
        for (int i = 0; i < 8; ++i) {
            if (i >= blocks) break;
            vec4 v = texelFetch(levels, min(origin + ivec2(i, j), grid - 1), 0);
            sum += v;
            low = min(low, v.g);
            high = max(high, v.b);
            n += 1.0;
        }
    }
    result = vec4(sum.r / n, low, high, sum.a / n);
}
)";

// The shown level of each block follows the frame's, softened, by at most step either way.
const char *const kFollowFragment = R"(
uniform sampler2D levels;
uniform sampler2D shown;
uniform sampler2D regions;
uniform vec2 grid;    // blocks across and down
uniform float step;   // relative luminance this frame
uniform float fresh;  // 1: start from the frame's own levels
in vec2 uv;
out vec4 result;
void main()
{
    vec4 region = texture(regions, gl_FragCoord.xy / grid);
    float target = region.r + (texelFetch(levels, ivec2(gl_FragCoord.xy), 0).r - region.r) * softening(region);
    float before = texelFetch(shown, ivec2(gl_FragCoord.xy), 0).r;
    float now = fresh > 0.5 ? target : before + clamp(target - before, -step, step);
    result = vec4(now, 0.0, 0.0, 1.0);
}
)";

// The gentle picture: moving contrast scaled about the region's mean, then each place brought to the level its
// blocks may show.
const char *const kDrawFragment = R"(
uniform sampler2D frame;
uniform sampler2D levels;
uniform sampler2D shown;
uniform sampler2D regions;
uniform float maxGain;
in vec2 uv;
out vec4 result;
void main()
{
    vec3 c = linear(texture(frame, uv).rgb);
    vec4 region = texture(regions, uv);
    float scale = softening(region);
    // The luminance scaled about the region's mean; above it the colour keeps its hue, below it a grey lifts it.
    float y = luminance(c);
    float softened = region.r + (y - region.r) * scale;
    c = softened < y ? c * (softened / y) : c + (softened - y);
    float level = region.r + (texture(levels, uv).r - region.r) * scale;
    float allowed = texture(shown, uv).r;
    // Brighter than allowed: scaled down. Darker: scaled up as far as maxGain goes, the rest a grey.
    float gain = min(allowed / max(level, 1e-6), maxGain);
    c = c * gain + max(allowed - level * gain, 0.0);
    result = vec4(encoded(c), 1.0);
}
)";

bool buildProgram(CShaderProgram &program, const char *name, const char *body)
{
    // kLight carries the #version line, so it has to come first.
    const std::string source = std::string(kLight) + body;
    return program.build(name, kVertex, source.c_str());
}

// Makes program current, gives its samplers the texture units 0, 1, ... in the order named, and sets the
// softening's limits where it reads them.
void useWithSamplers(const CShaderProgram &program, std::initializer_list<const char *> samplers)
{
    // glUniform acts on the program in use. The order of samplers is a contract with apply(),
    // which must bind its textures to units 0, 1, ... in the same order.
    glUseProgram(program.id());
    GLint unit = 0;
    for (const char *name : samplers)
        glUniform1i(program.uniform(name), unit++);
    // A mean change up to kMotionFrom leaves contrast alone; from kMotionFull on, a region
    // spanning twice kMaxMovingRange has its contrast halved about its mean. Programs that don't
    // call softening() lack these uniforms, and GL ignores a set at location -1.
    glUniform1f(program.uniform("maxRange"), CGentlePass::kMaxMovingRange);
    glUniform2f(program.uniform("motion"), CGentlePass::kMotionFrom, CGentlePass::kMotionFull);
}

// Defines texture as w x h texels of format, filtered by filter, clamped at the edges.
void defineTexture(GLuint texture, int w, int h, GLenum internal, GLenum type, GLenum filter)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The texels are undefined until something is drawn or copied into them, which is why build()
    // restarts freshFrames.
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, GL_RGBA, type, nullptr);
}

}  // namespace

CGentlePass::CGentlePass(const CRenderArea &area) : area(area) {}

CGentlePass::~CGentlePass()
{
    release();
}

bool CGentlePass::supported()
{
    return CGLFeatures::glsl130() && CGLFeatures::frameBuffers() && CGLFeatures::has(3, 0, "GL_ARB_texture_float");
}

void CGentlePass::release()
{
    if (framebuffer)
        glDeleteFramebuffers(1, &framebuffer);
    // The programs are kept, since a new size needs only new textures and uniforms. GL skips the
    // name 0, and zeroing the names below makes a second release harmless.
    GLuint textures[] = {frames[0], frames[1], levels, regions, states[0], states[1]};
    glDeleteTextures(6, textures);
    framebuffer = levels = regions = 0;
    frames[0] = frames[1] = states[0] = states[1] = 0;
}

bool CGentlePass::build(int w, int h)
{
    release();
    width = w;
    height = h;
    // Set before anything can fail, so that a failed build is not repeated every frame; apply()
    // tries again only when the size changes.
    tried = true;
    if (!supported()) {
        std::fprintf(stderr, "zorv: the gentle mode needs OpenGL 3.0 with float textures; the picture stays as it is\n");
        return false;
    }
    if (!levelProgram.valid() &&
        !(buildProgram(levelProgram, "gentle levels", kLevelFragment) &&
          buildProgram(regionProgram, "gentle regions", kRegionFragment) &&
          buildProgram(followProgram, "gentle follow", kFollowFragment) &&
          buildProgram(drawProgram, "gentle picture", kDrawFragment)))
        return false;
    // The lower limit 1 keeps the divisions below valid when height is less than kBlockRows.
    const int side = std::clamp(height / kBlockRows, 1, kMaxBlockSide);  // px
    // Rounded up so the edge is covered: at a side of 20 px, a width of 1910 gives (1910 + 19) /
    // 20 = 96 columns, the last with only 10 px of picture. The level program repeats the edge
    // texels there, so its divisor still holds.
    columns = (width + side - 1) / side;
    rows = (height + side - 1) / side;
    // kPatternBlocks must not exceed 8, the loop bound in kRegionFragment, or blocks would be left
    // out.
    regionColumns = (columns + kPatternBlocks - 1) / kPatternBlocks;
    regionRows = (rows + kPatternBlocks - 1) / kPatternBlocks;

    // Uniforms stay with their program, so what depends only on the size is set once here; step
    // and fresh change per frame and are set in apply().
    useWithSamplers(levelProgram, {"frame", "previous"});
    glUniform2i(levelProgram.uniform("block"), side, side);
    glUniform2i(levelProgram.uniform("size"), width, height);
    useWithSamplers(regionProgram, {"levels"});
    glUniform1i(regionProgram.uniform("blocks"), kPatternBlocks);
    glUniform2i(regionProgram.uniform("grid"), columns, rows);
    useWithSamplers(followProgram, {"levels", "shown", "regions"});
    glUniform2f(followProgram.uniform("grid"), static_cast<float>(columns), static_cast<float>(rows));
    useWithSamplers(drawProgram, {"frame", "levels", "shown", "regions"});
    glUniform1f(drawProgram.uniform("maxGain"), kMaxGain);
    glUseProgram(0);

    glGenTextures(2, frames);
    glGenTextures(1, &levels);
    glGenTextures(1, &regions);
    glGenTextures(2, states);
    for (GLuint f : frames)
        defineTexture(f, width, height, GL_RGB8, GL_UNSIGNED_BYTE, GL_LINEAR);
    // Float texels keep small steps that 8 bits would lose: 0.2 is level 51, and 0.2 + 0.001
    // rounds to 51 again, so a slowly following level would never move. Linear filtering lets the
    // picture program blend between neighbouring blocks instead of showing their edges.
    defineTexture(levels, columns, rows, GL_RGBA16F, GL_FLOAT, GL_LINEAR);
    defineTexture(regions, regionColumns, regionRows, GL_RGBA16F, GL_FLOAT, GL_LINEAR);
    for (GLuint s : states)
        defineTexture(s, columns, rows, GL_RGBA16F, GL_FLOAT, GL_LINEAR);
    glGenFramebuffers(1, &framebuffer);
    freshFrames = kFreshFrames;
    return true;
}

void CGentlePass::drawInto(GLuint texture, int w, int h, const CShaderProgram &program)
{
    // One frame buffer serves every target by attaching a different texture. The viewport has the
    // target's size, so gl_FragCoord counts its texels. Frame buffer, viewport and program stay
    // changed for the caller to put back.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glViewport(0, 0, w, h);
    glUseProgram(program.id());
    area.drawScreenQuad(0.0f, 0.0f, area.getWidth(), area.getHeight(), 0, 0);
}

void CGentlePass::apply(int elapsedMs)
{
    if (!tried || width != area.getWidth() || height != area.getHeight()) {
        // build() binds the textures it defines, so the binding is put back before the saving
        // below records it.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        ready = build(area.getWidth(), area.getHeight());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    if (!ready)
        return;

    // What is put back at the end: the attribute groups, and what they do not hold.
    GLint program = 0, active = 0, drawBuffer = 0, readBuffer = 0;
    GLint bindings[kUnits] = {}, samplers[kUnits] = {};
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBuffer);
    const bool samplerObjects = CGLFeatures::samplers();
    for (int u = 0; u < kUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bindings[u]);
        if (samplerObjects) {
            glGetIntegerv(GL_SAMPLER_BINDING, &samplers[u]);
            // A bound sampler object would override the filters set on the pass's own textures.
            glBindSampler(u, 0);
        }
    }
    // Attribute groups do not hold programs, frame buffers, sampler objects or matrices, so those
    // are saved separately.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The targets hold measurements, not colours: blending, a scissor or a colour mask would
    // corrupt or cut them.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    const int previous = 1 - current;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frames[current]);
    area.copyRenderArea();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    area.beginOverlay(0, 0);

    glActiveTexture(GL_TEXTURE1);
    // Right after build() the other copy has no content yet, so the frame is compared with itself:
    // the change is 0 and nothing is softened.
    glBindTexture(GL_TEXTURE_2D, freshFrames == kFreshFrames ? frames[current] : frames[previous]);
    drawInto(levels, columns, rows, levelProgram);

    glActiveTexture(GL_TEXTURE0);
    // levels is still attached to the frame buffer here; drawInto attaches regions before it
    // draws, so no texture is read while being written.
    glBindTexture(GL_TEXTURE_2D, levels);
    drawInto(regions, regionColumns, regionRows, regionProgram);

    glActiveTexture(GL_TEXTURE1);
    // Unit 0 still holds levels, which completes the order levels, shown, regions.
    glBindTexture(GL_TEXTURE_2D, states[previous]);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, regions);
    glUseProgram(followProgram.id());
    // A 20 ms frame may move a level by a fiftieth of kMaxChangePerSecond; a 500 ms frame counts
    // as 100 ms and may move it by a tenth. Negative time moves nothing.
    const int stepMs = std::clamp(elapsedMs, 0, kMaxStepMs);
    glUniform1f(followProgram.uniform("step"), kMaxChangePerSecond * stepMs / kMsPerSecond);
    glUniform1f(followProgram.uniform("fresh"), freshFrames > 0 ? 1.0f : 0.0f);
    // With 0.20 shown before, a target of 0.50 and a step of 0.05, the block now shows 0.25; while
    // fresh is 1 it takes 0.50 at once.
    drawInto(states[current], columns, rows, followProgram);

    // The picture goes back into the frame buffer the frame came in, at its own viewport.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    const GLuint reads[kUnits] = {frames[current], levels, states[current], regions};
    for (int u = 0; u < kUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glBindTexture(GL_TEXTURE_2D, reads[u]);
    }
    // For a region mean of 0.4 and a softening of 0.5, a pixel of luminance 0.8 becomes 0.6 by
    // scaling its colour by 0.75, and one of 0.2 becomes 0.3 by adding grey. If the softened block
    // level is then 0.5 and 0.25 may be shown, the result is halved.
    glUseProgram(drawProgram.id());
    area.drawScreenQuad(0.0f, 0.0f, area.getWidth(), area.getHeight(), 0, 0);
    area.endOverlay();
    // The copy and levels just written become the previous ones of the next call.
    current = previous;
    freshFrames = std::max(0, freshFrames - 1);

    // The matrix is popped before the attributes, because glPopAttrib brings back the caller's
    // matrix mode and glPopMatrix works on the current one.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    for (int u = 0; u < kUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bindings[u]));
        if (samplerObjects)
            glBindSampler(u, static_cast<GLuint>(samplers[u]));
    }
    // Comes after the loop, which leaves the last unit active.
    glActiveTexture(static_cast<GLenum>(active));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBuffer));
    glUseProgram(static_cast<GLuint>(program));
}
