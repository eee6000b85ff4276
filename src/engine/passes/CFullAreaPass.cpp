/*
 * Holds the opening and closing steps that full-area passes wrap around their own quads. A
 * reference version runs beginReference, drawArea per quad and endReference; a fast version runs
 * beginFast and one draw, then has to leave overlay space itself.
 */
#include "engine/passes/CFullAreaPass.h"

#include <string>

#include "engine/CRenderArea.h"
#include "engine/passes/CLevelMaths.h"

const char *const CFullAreaPass::kPlainVertex = R"(#version 110
varying vec2 uv;
void main()
{
    gl_Position = ftransform();
    uv = gl_MultiTexCoord0.xy;
}
)";

void CFullAreaPass::beginReference(GLuint copyTexture)
{
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    // The copy below is given no texture, so its target has to be bound first.
    glBindTexture(GL_TEXTURE_2D, copyTexture);
    area.copyRenderArea();
    area.beginOverlay(0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void CFullAreaPass::endReference()
{
    area.endOverlay();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}

void CFullAreaPass::beginFast(GLuint copyTexture)
{
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_DEPTH_TEST);
    frameCopy.copyRenderArea(copyTexture, CFrameCopy::Alpha::Frame);
    glBindTexture(GL_TEXTURE_2D, copyTexture);
    area.beginOverlay(0, 0);
    glDisable(GL_BLEND);
}

void CFullAreaPass::drawWith(const CShaderProgram &program)
{
    glUseProgram(program.id());
    drawArea();
}

void CFullAreaPass::drawArea()
{
    area.drawScreenQuad(0.0f, 0.0f, kOverlayWidth, kOverlayHeight, 0, 0);
}

bool CFullAreaPass::buildFragment(CShaderProgram &program, const char *name, const char *vertex, const char *body)
{
    // GLSL accepts #version only ahead of other code, so body must not bring its own; the level
    // maths precede body so it can call them.
    const std::string source = std::string("#version 110\n") + CLevelMaths::glsl() + body;
    return program.build(name, vertex, source.c_str());
}
