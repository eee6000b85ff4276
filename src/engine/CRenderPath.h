#pragma once

// The two ways of drawing the same picture: the reference passes, step by step as the show defines
// them, and the fast path that computes the same result with less work.
enum class RenderMode { Reference, Fast };

// The render path's names and the start-up choice; the engine holds the path in force.
class CRenderPath
{
public:
    // ZORV_RENDER's choice: "reference", else the fast path.
    static RenderMode fromEnvironment();
    // "reference" or "fast".
    static const char *name(RenderMode mode);
};
