/*
 * Picks the render path from the environment by an exact, case-sensitive match; unset or unknown
 * values mean fast.
 */
#include "engine/CRenderPath.h"

#include <cstdlib>
#include <cstring>

RenderMode CRenderPath::fromEnvironment()
{
    const char *env = std::getenv("ZORV_RENDER");
    return (env && std::strcmp(env, "reference") == 0) ? RenderMode::Reference : RenderMode::Fast;
}

const char *CRenderPath::name(RenderMode mode)
{
    return mode == RenderMode::Reference ? "reference" : "fast";
}
