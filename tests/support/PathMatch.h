#pragma once

// Include this first in a test: it asks GL/gl.h for the entry points past OpenGL 1.1.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/CEngine.h"
#include "scene/CScene.h"
#include "support/GLContext.h"

// Comparison of what the reference and the fast render paths leave: pictures and GL state.
namespace PathMatch {

// Pixels of a test picture: every level of each channel occurs, in a different order per seed.
inline std::vector<unsigned char> picture(uint32_t seed)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(kRenderWidth) * kRenderHeight * 3);
    uint32_t state = seed;
    for (size_t i = 0; i < rgb.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // Half the pixels run through the levels in order, half are scattered.
        rgb[i] = (i / 3) % 2 ? static_cast<unsigned char>(state >> 24) : static_cast<unsigned char>(i / 3 + seed);
    }
    return rgb;
}

// A scene whose picture is a fixed image laid straight into the render area.
class PictureScene : public virtual CScene
{
public:
    explicit PictureScene(std::vector<unsigned char> rgb) : rgb(std::move(rgb)) {}
    void draw() override
    {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        glWindowPos2i(0, kRenderOffsetY);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glDrawPixels(kRenderWidth, kRenderHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    }
    std::vector<unsigned char> rgb;
};

// How far two RGB pictures of equal size lie apart.
struct Difference
{
    double withinTwo;  // share of pixels whose channels all differ by at most 2 levels
    int beyondEight;   // pixels with a channel more than 8 levels off
    int largest;       // largest channel difference, levels
    int differing;     // pixels with any channel off
    int left, bottom, right, top;  // the box around them, render-area px (y from the bottom row)
};

// Pictures width px wide (the classic render area's unless told).
inline Difference compare(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b,
                          int width = kRenderWidth)
{
    Difference d{0.0, 0, 0, 0, width, static_cast<int>(a.size() / 3 / width), -1, -1};
    const size_t pixels = a.size() / 3;
    size_t close = 0;
    for (size_t p = 0; p < pixels; ++p) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(a[p * 3 + c] - b[p * 3 + c]));
        close += worst <= 2;
        if (worst > 0) {
            const int x = static_cast<int>(p % width), y = static_cast<int>(p / width);
            ++d.differing;
            d.left = std::min(d.left, x);
            d.right = std::max(d.right, x);
            d.bottom = std::min(d.bottom, y);
            d.top = std::max(d.top, y);
        }
        d.beyondEight += worst > 8;
        d.largest = std::max(d.largest, worst);
    }
    d.withinTwo = pixels ? static_cast<double>(close) / pixels : 1.0;
    return d;
}

// Both paths drew the same picture, every channel to the level.
inline bool equal(const Difference &d) { return d.largest == 0; }

inline std::string describe(const Difference &d)
{
    char text[192];
    std::snprintf(text, sizeof text, "%d px differ (%.4f %% within 2/255, %d beyond 8/255), largest %d/255, within x %d-%d, y %d-%d",
                  d.differing, 100.0 * d.withinTwo, d.beyondEight, d.largest, d.left, d.right, d.bottom, d.top);
    return text;
}

// Level 0 of a texture as RGB, bottom row first.
inline std::vector<unsigned char> textureRgb(GLuint texture, int width, int height)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The GL state that a pass promises to leave behind, read back for comparison: switches, blend function,
// bindings, program, colour and matrices (the current texture coordinate is no part of any promise).
struct State
{
    std::array<GLint, 16> flags;
    std::array<GLfloat, 4> colour;
    std::array<GLfloat, 16> modelview;
    std::array<GLfloat, 16> projection;
    bool operator==(const State &o) const
    {
        return flags == o.flags && colour == o.colour && modelview == o.modelview && projection == o.projection;
    }
};

inline State state()
{
    State s{};
    const GLenum enables[] = {GL_BLEND, GL_TEXTURE_2D, GL_LIGHTING, GL_DEPTH_TEST, GL_TEXTURE_GEN_S,
                              GL_TEXTURE_GEN_T, GL_FOG};
    int i = 0;
    for (GLenum e : enables)
        s.flags[i++] = glIsEnabled(e);
    const GLenum integers[] = {GL_BLEND_SRC, GL_BLEND_DST, GL_TEXTURE_BINDING_2D, GL_MATRIX_MODE,
                               GL_CURRENT_PROGRAM, GL_ACTIVE_TEXTURE, GL_DEPTH_WRITEMASK};
    for (GLenum name : integers)
        glGetIntegerv(name, &s.flags[i++]);
    // Units beyond the first stay empty.
    GLint otherUnits = 0;
    for (GLenum unit = GL_TEXTURE1; unit < GL_TEXTURE1 + 7; ++unit) {
        glActiveTexture(unit);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        otherUnits += bound != 0;
    }
    glActiveTexture(static_cast<GLenum>(s.flags[12]));
    s.flags[i++] = otherUnits;
    glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview.data());
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
    return s;
}

inline std::string describe(const State &s)
{
    std::string text = "flags";
    for (GLint f : s.flags)
        text += " " + std::to_string(f);
    text += " colour";
    for (GLfloat c : s.colour)
        text += " " + std::to_string(c);
    return text;
}

}  // namespace PathMatch
