/*
 * Owns a pass set together with the textures it works on, so a test can run single passes in
 * isolation. The constructor sizes the area, makes the textures and builds the passes; the later
 * calls forward to the set, handing it the copy and glow textures it was not constructed with.
 */
#include "support/TestPasses.h"

#include <vector>

#include "engine/passes/CPassSet.h"

TestPasses::TestPasses(const RenderSize &size)
{
    renderArea.setSize(size.width, size.height);
    trail = blackTexture(size.width, size.height);
    scene = blackTexture(size.width, size.height);
    copy = blackTexture(size.width, size.height);
    passes = new CPassSet(renderArea, trail, scene);
    passes->build();
    // Made last because blackTexture leaves its new texture bound.
    glowTexture = blackTexture(renderArea.glowSize(), renderArea.glowSize());
}

TestPasses::~TestPasses()
{
    delete passes;
    const GLuint textures[] = {trail, scene, copy, glowTexture};
    glDeleteTextures(4, textures);
}

GLuint TestPasses::blackTexture(int w, int h)
{
    std::vector<unsigned char> texels(static_cast<size_t>(w) * h * 4, 0);
    for (size_t alpha = 3; alpha < texels.size(); alpha += 4)
        texels[alpha] = 255;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps, and with only level 0 defined the texture
    // would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    return texture;
}

void TestPasses::select(RenderMode mode)
{
    passes->select(mode);
}

RenderMode TestPasses::selected() const
{
    return passes->selected();
}

void TestPasses::glow(const ScreenRect *lit)
{
    passes->glow(copy, glowTexture, lit);
}

void TestPasses::radialBlur()
{
    passes->radialBlur(copy);
}

void TestPasses::addFrameRepeated(int count, float alpha)
{
    passes->addFrameRepeated(copy, count, alpha);
}
