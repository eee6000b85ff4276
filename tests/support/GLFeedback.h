#pragma once

#include <GL/gl.h>

#include <functional>
#include <vector>

// What a drawing routine hands to GL, caught in feedback mode inside an orthographic box of
// +-halfBox world units around the current frame's origin (modelview identity while it draws).
namespace GLFeedback {

// The raw feedback buffer of type (GL_3D or GL_3D_COLOR): tokens and window coordinates.
std::vector<GLfloat> capture(const std::function<void()> &draw, double halfBox = 100.0, GLenum type = GL_3D);

struct Vertex
{
    float x, y, z;      // in the frame draw was called in
    float colour[4];    // RGBA; only with GL_3D_COLOR
};

// One point, line or polygon as GL reported it.
struct Primitive
{
    GLfloat token;  // GL_POINT_TOKEN, GL_LINE_TOKEN, GL_LINE_RESET_TOKEN or GL_POLYGON_TOKEN
    std::vector<Vertex> vertices;
};

// The primitives draw sends, with their vertices mapped back from the window to the draw's frame.
std::vector<Primitive> primitives(const std::function<void()> &draw, double halfBox = 100.0, GLenum type = GL_3D);

}  // namespace GLFeedback
