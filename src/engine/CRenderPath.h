#pragma once

// The two ways of drawing the same picture: the reference passes, step by step as the show defines
// them, and the fast path that computes the same result with less work.
enum class RenderMode { Reference, Fast };

// Process-wide choice of render path; starts from ZORV_RENDER ("reference" or "fast", default fast).
class CRenderPath
{
public:
    // The path in force; the first call reads ZORV_RENDER.
    static RenderMode mode();
    // Switches the path for every later pass (the benchmark and tests alternate between the two).
    static void setMode(RenderMode mode);
    static bool isFast() { return mode() == RenderMode::Fast; }
    // "reference" or "fast".
    static const char *name(RenderMode mode);
};
