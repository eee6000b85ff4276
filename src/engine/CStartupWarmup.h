#pragma once

class CEngine;

// Lets llvmpipe compile the shader variants of the first frame's glow before that frame: while the main thread
// would otherwise wait for an image worker during start-up, else once the show is built, so the first frame does
// not pay for them. The glow is drawn once into a 1x1 scissor box of a render area that the first frame clears;
// the glow overwrites its work textures before it reads them. Every GL state the draw touches is put back.
class CStartupWarmup
{
public:
    // Hands the warm-up to the texture cache's image waits (CTextureManager::whileWaiting).
    static void start(CEngine *engine);
    // The show is built: draws the warm-up now if no wait did, and takes it back from the texture cache.
    static void finish(CEngine *engine);

    // One warm-up draw when the engine's work textures exist and none was drawn yet; false when there is
    // nothing (more) to do now.
    static bool run(CEngine *engine);
};
