#include "engine/CTextRenderer.h"

#include <GL/gl.h>
#include <FTGL/ftgl.h>

#include "engine/CClipBox.h"
#include "engine/CDataFolder.h"
#include "engine/ShowPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr float kDepth = 0.2f;          // extrusion, font units
constexpr unsigned kFaceSize = 3;       // em square, font units
constexpr unsigned kResolution = 72;    // dpi: one unit per point
constexpr float kTextDistance = -25.0f; // z of the text plane, world units
constexpr float kBaselineDrop = 2.0f;   // text sits this far below y
constexpr float kJitterStep = 0.2f;     // the jitter is 0 or this
constexpr float kReachSlack = 0.05f;    // font units added around a string's box against rounding

}  // namespace

CTextRenderer::CTextRenderer() : font(new FTExtrudeFont(CDataFolder::resolve(ShowPaths::kFont).c_str()))
{
    if (font->Error()) {
        // Every scene opens the font; one line tells of the one file.
        static bool reported = false;
        if (!reported)
            std::fprintf(stderr, "zorv: cannot load the font \"%s\"; the 3D letters are left out\n",
                         CDataFolder::resolve(ShowPaths::kFont).c_str());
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

void CTextRenderer::draw(const char *text, float x, float y, CClipBox *reach)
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
    if (font) {
        if (reach)
            addReach(text, reach);
        font->Render(text);
    }
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

void CTextRenderer::addReach(const char *text, CClipBox *reach) const
{
    // The outlines' control boxes hold the letters; the extrusion runs kDepth along z, either way.
    const FTBBox box = font->BBox(text);
    const float lower[3] = {static_cast<float>(box.Lower().X()) - kReachSlack,
                            static_cast<float>(box.Lower().Y()) - kReachSlack,
                            std::min(static_cast<float>(box.Lower().Z()), 0.0f) - kDepth - kReachSlack};
    const float upper[3] = {static_cast<float>(box.Upper().X()) + kReachSlack,
                            static_cast<float>(box.Upper().Y()) + kReachSlack,
                            std::max(static_cast<float>(box.Upper().Z()), 0.0f) + kDepth + kReachSlack};
    float transform[16];
    CClipBox::currentTransform(transform);
    reach->addBox(transform, lower, upper);
}
