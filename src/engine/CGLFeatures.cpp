/*
 * Answers what the current GL context can do by parsing its version strings and searching its
 * extension list. The feature queries go through atLeast and named, alone or joined by has, and
 * keep their first answer in a function-local static. That first call therefore needs a current
 * context, and its answer stays even if another context follows. softwareRenderer and the limits
 * in maxFrameSide are read anew on each call.
 */
#include "engine/CGLFeatures.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include <cstdio>
#include <cstring>

namespace {

// True when version text ("4.5 Mesa ...", "4.50") names at least major.minor.
bool atLeast(const GLubyte *version, int major, int minor)
{
    // Scanning ends after the second number: "4.5 Mesa" gives 4 and 5, "1.30" gives 1 and 30,
    // hence the minor of 30 in glsl130. Null or unparsable text counts as too old.
    int haveMajor = 0, haveMinor = 0;
    return version && std::sscanf(reinterpret_cast<const char *>(version), "%d.%d", &haveMajor, &haveMinor) == 2 &&
           (haveMajor > major || (haveMajor == major && haveMinor >= minor));
}

bool named(const char *extension)
{
    const char *list = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    const size_t length = std::strlen(extension);
    // Only a whole word of the space-separated list counts; a hit inside a longer name is passed
    // over and the search goes on behind it.
    for (const char *at = list; at && (at = std::strstr(at, extension)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

}  // namespace

const char *CGLFeatures::softwareRenderer()
{
    static const char *const kSoftware[] = {"llvmpipe", "softpipe", "swrast"};
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    for (const char *name : kSoftware)
        if (renderer && std::strstr(renderer, name))
            return name;
    return nullptr;
}

int CGLFeatures::maxFrameSide()
{
    GLint texture = 0, viewport[2] = {0, 0}, renderbuffer = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    int side = std::min<int>(texture, std::min(viewport[0], viewport[1]));
    // Without frame buffer objects the limit stays 0 and must not enter the minimum.
    if (frameBuffers()) {
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
        side = std::min<int>(side, renderbuffer);
    }
    return side;
}

bool CGLFeatures::has(int major, int minor, const char *extension)
{
    return atLeast(glGetString(GL_VERSION), major, minor) || named(extension);
}

bool CGLFeatures::vertexBuffers()
{
    static const bool offered = atLeast(glGetString(GL_VERSION), 1, 5);
    return offered;
}

bool CGLFeatures::baseVertex()
{
    static const bool offered = has(3, 2, "GL_ARB_draw_elements_base_vertex");
    return offered;
}

bool CGLFeatures::programs()
{
    static const bool offered = atLeast(glGetString(GL_VERSION), 2, 0);
    return offered;
}

bool CGLFeatures::samplers()
{
    static const bool offered = has(3, 3, "GL_ARB_sampler_objects");
    return offered;
}

bool CGLFeatures::conditionalRender()
{
    static const bool offered = has(3, 0, "GL_NV_conditional_render");
    return offered;
}

bool CGLFeatures::frameBuffers()
{
    static const bool offered = has(3, 0, "GL_ARB_framebuffer_object");
    return offered;
}

bool CGLFeatures::glsl130()
{
    static const bool offered = atLeast(glGetString(GL_SHADING_LANGUAGE_VERSION), 1, 30);
    return offered;
}

bool CGLFeatures::framebufferFlipY()
{
    static const bool offered = named("GL_MESA_framebuffer_flip_y");
    return offered;
}
