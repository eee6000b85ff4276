#include "engine/passes/CGlowPass.h"

#include <algorithm>

#include "engine/CRenderArea.h"
#include "engine/CGlowReach.h"
#include "engine/CGLFeatures.h"
#include "engine/passes/CLevelMaths.h"
#include "engine/passes/CNearestRead.h"
#include "engine/passes/CPassState.h"
#include "engine/passes/PassConstants.h"
#include "engine/TextureSampling.h"

namespace {

using namespace PassConstants;

constexpr GLint kFirstUnit = 0;   // texture unit of the glow, or of the frame alone
constexpr GLint kSecondUnit = 1;  // texture unit of the frame beside the glow

// Frame squeezed onto the scratch square, then multiplied by itself twice: the channels cubed. Where the
// cube is black nothing is written (the square was cleared to black), so an occlusion query tells whether
// the frame has any glow at all.
const char *const kCubeFragment = R"(
uniform sampler2D frame;
varying vec2 uv;
void main()
{
    vec3 s = level(texture2D(frame, uv).rgb);
    vec3 cube = mul8(mul8(s, s), s);
    if (cube.r + cube.g + cube.b == 0.0)
        discard;
    gl_FragColor = vec4(cube / maxLevel, 1.0);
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

// Six taps of the tap weight, each rounded before it is added; the unstretched one counts twice.
const char *const kBlurFragment = R"(
uniform sampler2D glow;
uniform float weight;  // texelFactor of the tap alpha's level
varying vec2 uv;
varying vec4 taps12;
varying vec4 taps34;
vec3 tap(vec2 c)
{
    return texelTimes(texture2D(glow, c).rgb, weight);
}
void main()
{
    vec3 sum = 2.0 * tap(uv) + tap(taps12.xy) + tap(taps12.zw) + tap(taps34.xy) + tap(taps34.zw);
    gl_FragColor = vec4(min(sum, maxLevel) / maxLevel, 1.0);
}
)";

// The glow spread back to full size by the same linear filtering, repeats times, over the frame.
const char *const kSumFragment = R"(
uniform sampler2D glow;
uniform sampler2D frame;
uniform float repeats;
varying vec2 uv;
void main()
{
    vec3 sum = repeats * level(texture2D(glow, uv).rgb) + level(texture2D(frame, uv).rgb);
    gl_FragColor = vec4(min(sum, maxLevel) / maxLevel, 1.0);
}
)";

// Copies the glow's scratch square (side px) at the window's lower-left corner into the bound texture.
void copyGlowSquare(int side)
{
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, side, side, 0);
}

// Scissor box := area, its rows counted from window row originY, within bound (x, y, w, h) where given.
void scissor(const ScreenRect &area, int originY, const GLint *bound)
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

}  // namespace

CGlowPass::~CGlowPass()
{
    if (litQuery != 0)
        glDeleteQueries(1, &litQuery);
    if (squareFramebuffers[0] != 0)
        glDeleteFramebuffers(2, squareFramebuffers);
    if (squares[0] != 0)
        glDeleteTextures(2, squares);
}

bool CGlowPass::buildSquares()
{
    if (!CGLFeatures::frameBuffers())
        return false;
    GLint bound = 0, framebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGenTextures(2, squares);
    glGenFramebuffers(2, squareFramebuffers);
    bool complete = true;
    const int side = squaresExact() ? area.glowSize() : 1;  // as resize keeps it
    for (int i = 0; i < 2; ++i) {
        // Filtered and repeating as the glow texture the steps copy into.
        glBindTexture(GL_TEXTURE_2D, squares[i]);
        TextureSampling::setBound(GL_LINEAR, GL_REPEAT);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, squareFramebuffers[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, squares[i], 0);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return complete;
}

void CGlowPass::resize()
{
    if (!squaresReady)
        return;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // A side the squares are not drawn at (see fast) keeps a single texel instead of a square nobody reads.
    const int side = squaresExact() ? area.glowSize() : 1;
    for (GLuint square : squares) {
        glBindTexture(GL_TEXTURE_2D, square);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

bool CGlowPass::squaresExact() const
{
    const int side = area.glowSize();
    return (side & (side - 1)) == 0;
}

void CGlowPass::drawCube(const ScreenRect &area, const GLint *bound)
{
    scissor(area, 0, bound);
    if (litQuery)
        glBeginQuery(GL_SAMPLES_PASSED, litQuery);
    drawWith(cubeProgram);
    if (litQuery)
        glEndQuery(GL_SAMPLES_PASSED);
}

void CGlowPass::drawBlur(GLfloat x, GLfloat y, const ScreenRect &area, const GLint *bound)
{
    // A black cube blurs to black: the blur may be left out, decided in the GL's queue, not here.
    if (litQuery)
        glBeginConditionalRender(litQuery, GL_QUERY_WAIT);
    glUniform2f(blurAxis, x, y);
    scissor(area, 0, bound);
    drawArea();
    if (litQuery)
        glEndConditionalRender();
}

void CGlowPass::blurInSquares(const CGlowReach &reach)
{
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glViewport(0, 0, area.glowSize(), area.glowSize());
    // Black wherever no step draws, as in the steps' square: the cube lights only its reach. Each square is
    // cleared right before its first step, so that clear and step are one batch of llvmpipe's work.
    auto clearSquare = [&](int square) {
        glBindFramebuffer(GL_FRAMEBUFFER, squareFramebuffers[square]);
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
    };
    clearSquare(0);
    drawCube(reach.cube(), nullptr);
    glUseProgram(blurProgram.id());
    clearSquare(1);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    auto blur = [&](int from, GLfloat x, GLfloat y, const ScreenRect &area) {
        glBindFramebuffer(GL_FRAMEBUFFER, squareFramebuffers[1 - from]);
        glBindTexture(GL_TEXTURE_2D, squares[from]);
        drawBlur(x, y, area, nullptr);
    };
    blur(0, 0.0f, 1.0f, reach.vertical());
    blur(1, 1.0f, 0.0f, reach.horizontal());
    glBindTexture(GL_TEXTURE_2D, squares[0]);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

bool CGlowPass::build()
{
    if (!buildFragment(cubeProgram, "glow cube", kPlainVertex, kCubeFragment) ||
        !buildFragment(blurProgram, "glow blur", kBlurVertex, kBlurFragment) ||
        !buildFragment(sumProgram, "glow sum", kPlainVertex, kSumFragment))
        return false;
    blurAxis = blurProgram.uniform("axis");
    glUseProgram(cubeProgram.id());
    glUniform1i(cubeProgram.uniform("frame"), kFirstUnit);
    glUseProgram(blurProgram.id());
    glUniform1i(blurProgram.uniform("glow"), kFirstUnit);
    glUniform4f(blurProgram.uniform("insets"), kGlowTapInset * 1, kGlowTapInset * 2, kGlowTapInset * 3,
                kGlowTapInset * 4);
    glUniform1f(blurProgram.uniform("weight"), CLevelMaths::texelFactor(CLevelMaths::blendLevel(kGlowTapAlpha)));
    glUseProgram(sumProgram.id());
    glUniform1i(sumProgram.uniform("glow"), kFirstUnit);
    glUniform1i(sumProgram.uniform("frame"), kSecondUnit);
    glUniform1f(sumProgram.uniform("repeats"), static_cast<float>(kGlowRepeats));
    glUseProgram(0);
    if (CGLFeatures::conditionalRender())
        glGenQueries(1, &litQuery);
    squaresReady = buildSquares();
    return true;
}

void CGlowPass::reference(GLuint copyTexture, GLuint glowTexture)
{
    beginReference(copyTexture);
    // Overlay space squeezed onto the lower-left square serves as scratch.
    glViewport(0, 0, area.glowSize(), area.glowSize());

    // Frame, then multiplied by itself twice: every channel cubed.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glDisable(GL_BLEND);
    drawArea();
    glEnable(GL_BLEND);
    drawArea();
    drawArea();
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    copyGlowSquare(area.glowSize());

    // Vertical stretch blur, six taps.
    glColor4f(1.0f, 1.0f, 1.0f, kGlowTapAlpha);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    drawArea();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (int i = 0; i < kGlowTaps; ++i)
        area.drawScreenQuad(0.0f, kGlowTapInset * i, kOverlayWidth, kOverlayHeight, 0, 0);
    copyGlowSquare(area.glowSize());

    // Horizontal stretch blur, six taps.
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    drawArea();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    for (int i = 0; i < kGlowTaps; ++i)
        area.drawScreenQuad(kGlowTapInset * i, 0.0f, kOverlayWidth, kOverlayHeight, 0, 0);
    copyGlowSquare(area.glowSize());

    glDisable(GL_BLEND);
    drawArea();
    glEnable(GL_BLEND);

    // Back to the render area: clear colour + repeats x glow + the frame, saturating.
    glBlendFunc(GL_ONE, GL_ONE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, area.offsetY(), area.getWidth(), area.getHeight());
    for (int i = 0; i < kGlowRepeats; ++i)
        drawArea();
    glBindTexture(GL_TEXTURE_2D, copyTexture);
    drawArea();

    endReference();
}

void CGlowPass::fast(GLuint copyTexture, GLuint glowTexture, const ScreenRect *lit)
{
    // Programs draw only where they can light a pixel; the clears and copies still cover everything.
    const CGlowReach reach(lit ? *lit : ScreenRect{0, 0, area.getWidth(), area.getHeight()}, area.size());
    const GLboolean scissorWas = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorBox[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    const GLint *bound = scissorWas ? scissorBox : nullptr;
    beginFast(copyTexture);
    // Squares of its own need neither the window's corner nor a copy after each step; a scissor in force
    // bounds the steps in the window's corner, so it keeps the corner.
    if (squaresReady && !scissorWas && squaresExact()) {
        blurInSquares(reach);
        sum(copyTexture, reach, scissorBox, scissorWas);
        return;
    }

    // The frame is in copyTexture now: the window may be cleared to black under the scratch square.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);

    // The scratch square at the window's lower-left corner, as in the blended steps.
    glViewport(0, 0, area.glowSize(), area.glowSize());
    glEnable(GL_SCISSOR_TEST);
    drawCube(reach.cube(), bound);
    // The square's copies stay outside the blurs' condition, as a copy is not a draw: a black square copies
    // black.
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    frameCopy.copy(glowTexture, 0, 0, area.glowSize(), area.glowSize(), CFrameCopy::Alpha::Frame);
    glUseProgram(blurProgram.id());
    drawBlur(0.0f, 1.0f, reach.vertical(), bound);
    frameCopy.copy(glowTexture, 0, 0, area.glowSize(), area.glowSize(), CFrameCopy::Alpha::Frame);
    drawBlur(1.0f, 0.0f, reach.horizontal(), bound);
    frameCopy.copy(glowTexture, 0, 0, area.glowSize(), area.glowSize(), CFrameCopy::Alpha::Frame);
    sum(copyTexture, reach, scissorBox, scissorWas);
}

void CGlowPass::sum(GLuint copyTexture, const CGlowReach &reach, const GLint scissorBox[4], bool scissorWas)
{
    const GLint *bound = scissorWas ? scissorBox : nullptr;
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    // Clear colour + frame + repeats x glow; the blend adds the cleared colour, saturating as the steps do.
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (!scissorWas)
        glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    scissor(reach.sum(), area.offsetY(), bound);
    glViewport(0, area.offsetY(), area.getWidth(), area.getHeight());
    const bool blackClear = clear[0] == 0.0f && clear[1] == 0.0f && clear[2] == 0.0f;
    if (!blackClear)
        glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glActiveTexture(GL_TEXTURE0 + kSecondUnit);
    GLint secondUnitTexture = 0;  // whatever the scene left on that unit goes back afterwards
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &secondUnitTexture);
    {
        const CNearestRead frame(GL_TEXTURE0 + kSecondUnit, copyTexture);
        drawWith(sumProgram);
        if (reach.wrapped().width > 0) {
            scissor(reach.wrapped(), area.offsetY(), bound);
            drawArea();
        }
    }
    glActiveTexture(GL_TEXTURE0 + kSecondUnit);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(secondUnitTexture));
    glActiveTexture(GL_TEXTURE0);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (!scissorWas)
        glDisable(GL_SCISSOR_TEST);

    area.endOverlay();
    CPassState::leave(CPassState::additive(GL_ONE, kGlowTapAlpha, copyTexture));
}
