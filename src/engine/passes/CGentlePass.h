#pragma once

#include "engine/CShaderProgram.h"

class CRenderArea;

// The gentle mode's last pass over each finished frame: it keeps large-area changes of brightness and fast,
// high-contrast patterns within the broadcast limits while the picture stays the show's own.
//  - Flashes: the picture is cut into blocks of kBlockRows to the render area's height; each block's shown
//    relative luminance follows the frame's at no more than kMaxChangePerSecond either way. A flash is a
//    pair of opposing changes of 0.1, so an area can flash at most 2.5 times a second (the limit is three).
//    A block brighter than it may be is scaled down, a darker one scaled up (at most kMaxGain times) and
//    lifted by a grey for the rest.
//  - Patterns: where the picture moves (mean per-pixel change of luminance from the last frame over a region
//    of kPatternBlocks x kPatternBlocks blocks), contrast in that region is scaled about its mean so that
//    its luminance spans at most kMaxMovingRange: no light-dark pair of 0.1 is left to move. Above the mean a
//    colour keeps its hue, below it a grey lifts it.
// All arithmetic is on linear light. Needs GLSL 1.30, frame buffer objects and float textures (OpenGL 3.0);
// without them it draws nothing and says so once.
class CGentlePass
{
public:
    static constexpr int kBlockRows = 32;              // blocks down the render area
    static constexpr int kPatternBlocks = 4;           // blocks a side of a pattern region
    static constexpr float kMaxChangePerSecond = 0.5f; // relative luminance a block's shown level may move a second
    static constexpr float kMaxGain = 4.0f;            // most a darker block's light is scaled up by
    static constexpr float kMaxMovingRange = 0.08f;    // relative luminance a moving region may span
    static constexpr float kMotionFrom = 0.01f;        // mean luminance change a frame from which softening starts
    static constexpr float kMotionFull = 0.03f;        // ... and at which it is whole

    explicit CGentlePass(const CRenderArea &area);
    ~CGentlePass();
    CGentlePass(const CGentlePass &) = delete;
    CGentlePass &operator=(const CGentlePass &) = delete;

    // True where the context offers what the pass needs (asked once a context exists).
    static bool supported();

    // The next frame shows the picture as it is, and the one after starts the limits from its own levels
    // (the first has no frame before it to tell motion by).
    void restart() { freshFrames = kFreshFrames; }
    // Over the render area of the bound frame buffer, the frame just finished: reads it, follows its blocks by
    // elapsedMs (ms of show since the last frame) and draws the gentle picture over it. Every GL state it
    // touches is put back. Builds its programs and textures at the first call and again when the render
    // area's size has changed.
    void apply(int elapsedMs);

private:
    bool build(int width, int height);
    void release();
    // Draws the render area's quad into texture (the pass's frame buffer object) of w x h px with program.
    void drawInto(GLuint texture, int w, int h, const CShaderProgram &program);

    const CRenderArea &area;
    bool tried = false;     // build() ran for the current size
    bool ready = false;     // ... and succeeded
    static constexpr int kFreshFrames = 2;
    int freshFrames = kFreshFrames;  // frames still to start the shown levels from their own
    int width = 0, height = 0;        // px, the render area the textures are made for
    int columns = 0, rows = 0;        // blocks
    int regionColumns = 0, regionRows = 0;  // pattern regions
    int current = 0;                  // index of this frame's copy and state
    GLuint framebuffer = 0;
    GLuint frames[2] = {0, 0};        // this frame's and the last frame's render area, RGB8
    GLuint levels = 0;                // per block: mean, lowest and highest luminance, mean change from the last frame
    GLuint regions = 0;               // the same per pattern region
    GLuint states[2] = {0, 0};        // per block: the luminance shown, last frame's and this frame's
    CShaderProgram levelProgram, regionProgram, followProgram, drawProgram;
};
