#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <vector>

#include "scenes/CSpriteBatch.h"
#include "scenes/CameraSprite.h"
#include "support/GLContext.h"

namespace {

constexpr int kSprites = 400;
constexpr float kHalf = 25.0f;      // world units: large enough that the quads along the edges differ by their split
constexpr int kTexels = 16;         // per side of the sprites' texture

// A view like the landscape's: 85 degrees, near 0.1, far 900, the camera turned a little.
void setView()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(85.0, 2.0, 0.1, 900.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(17.0f, 0.3f, 1.0f, 0.2f);
}

// Sprites ahead, across every edge of the view, behind the eye and beyond the far plane.
std::vector<CVector3> sprites()
{
    std::vector<CVector3> out;
    std::srand(11);
    for (int i = 0; i < kSprites; ++i) {
        const float x = static_cast<float>(std::rand() % 2000 - 1000) / 4.0f;
        const float y = static_cast<float>(std::rand() % 1000 - 500) / 4.0f;
        const float z = static_cast<float>(std::rand() % 4000 - 3900) / 4.0f;
        out.emplace_back(x, y, z);
    }
    return out;
}

template <typename Draw> std::vector<unsigned char> picture(Draw draw)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setView();
    draw();
    return GLContext::readRenderArea();
}

}  // namespace

// Alpha-blended, textured sprites with depth writes off, each in a draw of its own as the landscape draws them,
// and the same sprites through the batch: the same pixels, and the batch used all three of its ways.
TEST(CSpriteBatch, DrawsTheSpritesOfTheirOwnDrawsPixelForPixel)
{
    REQUIRE_GL();
    std::vector<unsigned char> texels(kTexels * kTexels * 4);
    for (int t = 0; t < kTexels * kTexels; ++t) {
        const int s = t % kTexels, r = t / kTexels;
        const unsigned char values[4] = {static_cast<unsigned char>(s * 16), static_cast<unsigned char>(r * 16),
                                         static_cast<unsigned char>(255 - s * 8), static_cast<unsigned char>(64 + r * 12)};
        for (int c = 0; c < 4; ++c)
            texels[t * 4 + c] = values[c];
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const GLuint texture = GLContext::makeTexture(GL_RGBA, kTexels, kTexels, texels.data(), GL_LINEAR);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.98f, 0.9f, 0.8f, 1.0f);
    const std::vector<CVector3> positions = sprites();

    const std::vector<unsigned char> reference = picture([&] {
        for (const CVector3 &p : positions) {
            glDepthMask(GL_FALSE);
            drawCameraSprite(p, kHalf);
            glDepthMask(GL_TRUE);
        }
    });
    CSpriteBatch batch(kSprites);
    const std::vector<unsigned char> fast = picture([&] {
        glDepthMask(GL_FALSE);
        batch.begin(kHalf);
        for (const CVector3 &p : positions)
            batch.add(p);
        batch.end();
        glDepthMask(GL_TRUE);
    });

    const CSpriteBatch::Count count = batch.count();
    EXPECT_GT(count.batched, 0);
    EXPECT_GT(count.alone, 0);
    EXPECT_GT(count.outside, 0);
    EXPECT_EQ(count.batched + count.alone + count.outside, kSprites);
    int lit = 0, differing = 0;
    for (size_t i = 0; i < reference.size(); i += 3) {
        lit += reference[i] + reference[i + 1] + reference[i + 2] > 0;
        differing += reference[i] != fast[i] || reference[i + 1] != fast[i + 1] || reference[i + 2] != fast[i + 2];
    }
    EXPECT_GT(lit, 1000) << "the sprites must show";
    EXPECT_EQ(differing, 0) << "of " << lit << " lit pixels";
    GLfloat texCoord[4];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texCoord);
    EXPECT_EQ(texCoord[0], 0.0f);
    EXPECT_EQ(texCoord[1], 1.0f);

    glDisable(GL_BLEND);
    glDeleteTextures(1, &texture);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
