/*
 * Runs a drawing callback in GL feedback mode and turns the result back into coordinates.
 * capture() sets up the box projection and collects the raw values; primitives() walks that token
 * stream and undoes the viewport and projection, so both must use the same halfBox. Geometry
 * outside the box is clipped away, and the callback must leave the matrix stacks balanced.
 */
#include "support/GLFeedback.h"

#include <array>

namespace GLFeedback {

std::vector<GLfloat> capture(const std::function<void()> &draw, double halfBox, GLenum type)
{
    constexpr GLsizei kSize = 1 << 22;
    std::vector<GLfloat> buffer(kSize);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-halfBox, halfBox, -halfBox, halfBox, -halfBox, halfBox);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // GL requires the buffer to be set before feedback mode is entered.
    glFeedbackBuffer(kSize, type, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // The count is negative when the buffer overflowed, so an overflow gives an empty result, just
    // like drawing nothing.
    buffer.resize(used > 0 ? used : 0);
    return buffer;
}

std::vector<Primitive> primitives(const std::function<void()> &draw, double halfBox, GLenum type)
{
    const std::vector<GLfloat> buffer = capture(draw, halfBox, type);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    const bool coloured = type == GL_3D_COLOR;
    size_t i = 0;
    // Consumes 3 values, or 7 with colour, which keeps i on a token boundary for the loop below.
    auto vertex = [&] {
        Vertex v{};
        v.x = static_cast<float>(((buffer[i] - viewport[0]) / viewport[2] * 2.0 - 1.0) * halfBox);
        v.y = static_cast<float>(((buffer[i + 1] - viewport[1]) / viewport[3] * 2.0 - 1.0) * halfBox);
        // glOrtho looks down negative z, hence the sign: with halfBox 100, depth 0.25 gives -(0.5
        // - 1) * 100 = 50.
        v.z = static_cast<float>(-(buffer[i + 2] * 2.0 - 1.0) * halfBox);
        i += 3;
        if (coloured) {
            for (float &c : v.colour)
                c = buffer[i++];
        }
        return v;
    };
    std::vector<Primitive> out;
    while (i < buffer.size()) {
        Primitive p{buffer[i++], {}};
        int count = 0;
        if (p.token == GL_POINT_TOKEN || p.token == GL_BITMAP_TOKEN || p.token == GL_DRAW_PIXEL_TOKEN ||
            p.token == GL_COPY_PIXEL_TOKEN)
            count = 1;
        else if (p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN)
            count = 2;
        else if (p.token == GL_POLYGON_TOKEN)
            count = static_cast<int>(buffer[i++]);
        else if (p.token == GL_PASS_THROUGH_TOKEN) {
            // A pass-through token is followed by one value and no vertex.
            ++i;
            continue;
        }
        for (int k = 0; k < count && i < buffer.size(); ++k)
            p.vertices.push_back(vertex());
        out.push_back(p);
    }
    return out;
}

}  // namespace GLFeedback
