#include "engine/CRenderPath.h"

#include <cstdlib>
#include <cstring>

namespace {

bool chosen = false;
RenderMode current = RenderMode::Fast;

}  // namespace

RenderMode CRenderPath::mode()
{
    if (!chosen) {
        const char *env = std::getenv("ZORV_RENDER");
        current = (env && std::strcmp(env, "reference") == 0) ? RenderMode::Reference : RenderMode::Fast;
        chosen = true;
    }
    return current;
}

void CRenderPath::setMode(RenderMode mode)
{
    current = mode;
    chosen = true;
}

const char *CRenderPath::name(RenderMode mode)
{
    return mode == RenderMode::Reference ? "reference" : "fast";
}
