/*
 * Adds a copy of the frame back onto the frame, either as count blended quads or as one fragment
 * program that computes the same sum in 8-bit levels. build() has to succeed before fast() may
 * draw, because fast() relies on the program and uniform locations stored there.
 */
#include "engine/passes/CFrameRepeatPass.h"

#include "engine/CRenderArea.h"
#include "engine/passes/CLevelMaths.h"
#include "engine/passes/CNearestRead.h"
#include "engine/passes/CPassState.h"

namespace {

// Each blended quad adds the same rounded product, so the product is rounded first and multiplied
// by count afterwards. No term is negative, so one min at the end equals clipping after every
// quad.
const char *const kRepeatFragment = R"(
uniform sampler2D frame;
uniform float count;
uniform float weight;  // 8-bit level of the alpha
varying vec2 uv;
void main()
{
    vec3 f = level(texture2D(frame, uv).rgb);
    gl_FragColor = vec4(min(f + count * mul8(f, weight), maxLevel) / maxLevel, 1.0);
}
)";

}  // namespace

bool CFrameRepeatPass::build()
{
    if (!buildFragment(program, "frame repeat", kPlainVertex, kRepeatFragment))
        return false;
    countUniform = program.uniform("count");
    weightUniform = program.uniform("weight");
    glUseProgram(program.id());
    glUniform1i(program.uniform("frame"), 0);
    glUseProgram(0);
    return true;
}

void CFrameRepeatPass::reference(GLuint copyTexture, int count, float alpha)
{
    beginReference(copyTexture);
    for (int i = 0; i < count; ++i) {
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
        drawArea();
    }
    endReference();
}

void CFrameRepeatPass::fast(GLuint copyTexture, int count, float alpha)
{
    if (count > 0 && CLevelMaths::blendLevel(alpha) > 0) {
        beginFast(copyTexture);
        glUseProgram(program.id());
        glUniform1f(countUniform, static_cast<float>(count));
        glUniform1f(weightUniform, static_cast<float>(CLevelMaths::blendLevel(alpha)));
        const CNearestRead frame(GL_TEXTURE0, copyTexture);
        drawArea();
        area.endOverlay();
    }
    // Without a quad the reference never sets alpha, and the white from beginReference stays
    // current.
    CPassState::leave(CPassState::additive(GL_SRC_ALPHA, count > 0 ? alpha : 1.0f, copyTexture));
}
