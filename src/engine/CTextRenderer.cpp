#include "engine/CTextRenderer.h"

#include <GL/gl.h>
#include <FTGL/ftgl.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char *kFontPath = "data/digital.ttf";
constexpr float kDepth = 0.2f;          // extrusion, font units
constexpr unsigned kFaceSize = 3;       // em square, font units
constexpr unsigned kResolution = 72;    // dpi: one unit per point
constexpr float kTextDistance = -25.0f; // z of the text plane, world units
constexpr float kBaselineDrop = 2.0f;   // text sits this far below y
constexpr float kJitterStep = 0.2f;     // the jitter is 0 or this

}  // namespace

CTextRenderer::CTextRenderer() : font(new FTExtrudeFont(kFontPath))
{
    if (font->Error()) {
        // Every scene opens the font; one line tells of the one file.
        static bool reported = false;
        if (!reported)
            std::fprintf(stderr, "zorv: cannot load the font \"%s\"; the 3D letters are left out\n", kFontPath);
        reported = true;
        delete font;
        font = nullptr;
        return;
    }
    // Set once: FTGL drops and re-tessellates its glyph cache on every FaceSize, even to the same size.
    font->Depth(kDepth);
    font->FaceSize(kFaceSize, kResolution);
}

CTextRenderer::~CTextRenderer()
{
    delete font;
}

void CTextRenderer::draw(const char *text, float x, float y)
{
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTranslatef(0.0f, 0.0f, kTextDistance);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const float jitter = static_cast<float>(std::rand() % 2) * kJitterStep;
    glTranslatef(x + jitter, (y + jitter) - kBaselineDrop, 0.0f);
    if (font)
        font->Render(text);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}
