#pragma once

#include <GL/gl.h>

#include "engine/CFrameTarget.h"
#include "engine/CRenderArea.h"
#include "engine/CRenderPath.h"

class CPassSet;

// A pass set of a test's own on a render area of its own, with its own scene, trail and work textures: the
// passes run as the engine runs them, and the engine's singleton and its render path stay untouched. Needs the
// GL context; builds the fast programs and leaves the glow texture bound, as the engine's render targets do.
class TestPasses
{
public:
    explicit TestPasses(const RenderSize &size = kClassicRenderSize);
    ~TestPasses();
    TestPasses(const TestPasses &) = delete;
    TestPasses &operator=(const TestPasses &) = delete;

    // A linear-filtered opaque black BGRA texture of w x h, as the engine defines its targets.
    static GLuint blackTexture(int w, int h);

    CPassSet &set() { return *passes; }
    const CRenderArea &area() const { return renderArea; }
    // The engine's verbs of the same names, on this set.
    void select(RenderMode mode);
    RenderMode selected() const;
    void glow(const ScreenRect *lit = nullptr);
    void radialBlur();
    void addFrameRepeated(int count, float alpha);

    GLuint trail = 0, scene = 0, copy = 0, glowTexture = 0;

private:
    CRenderArea renderArea;
    CPassSet *passes = nullptr;
};
