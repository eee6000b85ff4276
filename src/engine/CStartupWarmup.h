#pragma once

class CEngine;

// Lets llvmpipe compile the shader variants of the first frame's glow before that frame: the show's construction
// runs it once its first scene has made the render targets, while the image workers still decode the later
// scenes' images, so the first frame does not pay for them. The glow is drawn once into a 1x1 scissor box of a
// render area that the first frame clears; the glow overwrites its work textures before it reads them. Every GL
// state the draw touches is put back.
class CStartupWarmup
{
public:
    explicit CStartupWarmup(CEngine *engine) : engine(engine) {}
    CStartupWarmup(const CStartupWarmup &) = delete;
    CStartupWarmup &operator=(const CStartupWarmup &) = delete;

    // One warm-up draw when the fast path is selected, the engine's work textures exist and this warm-up drew
    // none yet; false when there is nothing (more) to do now.
    bool run();

private:
    CEngine *engine;
    bool warmed = false;
};
