/*
 * Collects vertices in one array and hands it to OpenGL from client memory, either as it stands or
 * through index lists that cut quads into triangles and strips into lines. Separately, loadView()
 * stores a combined matrix against which points are classified, so it has to run again whenever
 * the matrices change.
 */
#include "scenes/CFigureBatch.h"

#include <algorithm>
#include <cmath>

namespace {

// Share of a clip coordinate's terms within which a point counts as on a side of the view volume: ten times the
// rounding by which the driver's single-precision transform may differ from this one, so "inside" and
// "outside" here are the same there.
constexpr double kViewMargin = 1e-5;

}  // namespace

CFigureBatch::CFigureBatch(size_t vertices)
{
    items.reserve(vertices);
    quadIndices.reserve(vertices / 4 * 6);
    lineIndices.reserve(vertices / 4 * 6);
}

void CFigureBatch::loadView()
{
    GLfloat mv[16], pr[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_PROJECTION_MATRIX, pr);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(pr[k * 4 + r]) * mv[c * 4 + k];
            mvp[c * 4 + r] = sum;
        }
}

CFigureBatch::Side CFigureBatch::side(const GLfloat position[3]) const
{
    double clip[4], size[4];
    for (int r = 0; r < 4; ++r) {
        clip[r] = mvp[r] * position[0] + mvp[4 + r] * position[1] + mvp[8 + r] * position[2] + mvp[12 + r];
        // Sum of the terms' magnitudes, since rounding grows with the terms and not with their
        // result: 1000 - 999.995 leaves 0.005, but the margin on that sum is about 0.02.
        size[r] = std::fabs(mvp[r] * position[0]) + std::fabs(mvp[4 + r] * position[1]) +
                  std::fabs(mvp[8 + r] * position[2]) + std::fabs(mvp[12 + r]);
    }
    const double w = clip[3];
    // With w this close to 0 its sign is uncertain, and so is every plane test below.
    if (std::fabs(w) <= kViewMargin * size[3])
        return Side::Edge;
    Side result = w > 0 ? Side::Inside : Side::Outside;
    for (int r = 0; r < 3; ++r) {
        const double beyond = std::max(clip[r] - w, -w - clip[r]);  // > 0 outside this pair of planes
        // Nearness to any pair of planes gives Edge, even when an earlier axis already said
        // Outside.
        if (std::fabs(beyond) <= kViewMargin * (size[r] + size[3]))
            return Side::Edge;
        if (beyond > 0)
            result = Side::Outside;
    }
    return result;
}

// An Edge vertex makes this false; an empty batch gives true.
bool CFigureBatch::insideView() const
{
    for (const Vertex &v : items)
        if (side(v.position) != Side::Inside)
            return false;
    return true;
}

void CFigureBatch::draw(GLenum mode, bool colours, bool texCoords) const
{
    if (items.empty())
        return;
    bind(colours, texCoords);
    glDrawArrays(mode, 0, static_cast<GLsizei>(items.size()));
    unbind();
}

void CFigureBatch::drawQuads(bool colours, bool texCoords)
{
    const size_t quads = items.size() / 4;
    static const GLuint kSplit[6] = {0, 1, 2, 0, 2, 3};
    // Indices depend only on a quad's position, so those of earlier calls are kept and only
    // missing ones added: quad 1 gets 4, 5, 6, 4, 6, 7. The draw counts by quads, as the list may
    // be longer than this frame needs. One to three leftover vertices are ignored.
    for (size_t q = quadIndices.size() / 6; q < quads; ++q)
        for (const GLuint k : kSplit)
            quadIndices.push_back(static_cast<GLuint>(4 * q) + k);
    if (quads == 0)
        return;
    bind(colours, texCoords);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(6 * quads), GL_UNSIGNED_INT, quadIndices.data());
    unbind();
}

void CFigureBatch::drawLineStrips(size_t first, size_t perStrip, bool colours, bool texCoords)
{
    lineIndices.clear();
    // An incomplete last strip is left out. perStrip must be above 0, or this condition never
    // fails. With 10 vertices, perStrip 5 and first 1, the lines are 5-6, 6-7, 7-8 and 8-9.
    for (size_t strip = first; (strip + 1) * perStrip <= items.size(); ++strip)
        for (size_t k = 1; k < perStrip; ++k) {
            lineIndices.push_back(static_cast<GLuint>(strip * perStrip + k - 1));
            lineIndices.push_back(static_cast<GLuint>(strip * perStrip + k));
        }
    if (lineIndices.empty())
        return;
    bind(colours, texCoords);
    glDrawElements(GL_LINES, static_cast<GLsizei>(lineIndices.size()), GL_UNSIGNED_INT, lineIndices.data());
    unbind();
}

// The pointers lead into items, so no vertex may be added between this and the draw: growth could
// move the storage. Without the colour array, the current GL colour applies.
void CFigureBatch::bind(bool colours, bool texCoords) const
{
    if (items.empty())
        return;
    const GLsizei stride = sizeof(Vertex);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, items.front().position);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, items.front().normal);
    if (colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, stride, items.front().colour);
    }
    if (texCoords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, items.front().texCoord);
    }
}

void CFigureBatch::unbind()
{
    // Turns off all four whichever bind() enabled; disabling an array that is already off has no
    // effect.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
