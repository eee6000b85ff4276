/*
 * Answers whether the GL context offers a feature, by its version number or else by an extension's
 * name. The parameterless queries keep their first answer for the whole process, so the first call
 * needs a current context.
 */
#include "engine/passes/CGLFeatures.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kUnknown = -1;

bool named(const char *extension)
{
    const char *list = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    const size_t length = std::strlen(extension);
    // Only a whole name counts: a hit must start the list or follow a space, and end at a space or
    // the terminator. A longer name that merely contains the wanted one is stepped over. A null
    // list finds nothing.
    for (const char *at = list; at && (at = std::strstr(at, extension)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

}  // namespace

bool CGLFeatures::has(int major, int minor, const char *extension)
{
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    int haveMajor = 0, haveMinor = 0;
    if (version && std::sscanf(version, "%d.%d", &haveMajor, &haveMinor) == 2 &&
        (haveMajor > major || (haveMajor == major && haveMinor >= minor)))
        return true;
    return named(extension);
}

bool CGLFeatures::samplers()
{
    static int known = kUnknown;
    if (known == kUnknown)
        known = has(3, 3, "GL_ARB_sampler_objects") ? 1 : 0;
    return known == 1;
}

bool CGLFeatures::conditionalRender()
{
    static int known = kUnknown;
    if (known == kUnknown)
        known = has(3, 0, "GL_NV_conditional_render") ? 1 : 0;
    return known == 1;
}

bool CGLFeatures::frameBuffers()
{
    static int known = kUnknown;
    if (known == kUnknown)
        known = has(3, 0, "GL_ARB_framebuffer_object") ? 1 : 0;
    return known == 1;
}

bool CGLFeatures::glsl130()
{
    static int known = kUnknown;
    if (known == kUnknown) {
        const char *version = reinterpret_cast<const char *>(glGetString(GL_SHADING_LANGUAGE_VERSION));
        int major = 0, minor = 0;
        // The minor number has two digits here: "1.20" fails, "1.30" passes, and "4.60" passes by
        // its major number.
        known = version && std::sscanf(version, "%d.%d", &major, &minor) == 2 && (major > 1 || minor >= 30) ? 1 : 0;
    }
    return known == 1;
}
