#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <vector>

// A figure's vertices gathered in client arrays and drawn in one call; the arrays keep their room
// between frames, so a frame's figure allocates nothing once the largest one has been seen.
class CFigureBatch
{
public:
    struct Vertex
    {
        GLfloat position[3];
        GLfloat normal[3];
        GLfloat colour[4];
        GLfloat texCoord[2];
    };

    // Room for vertices without growing later.
    explicit CFigureBatch(size_t vertices = 0);

    void clear() { items.clear(); }
    Vertex &add() { items.emplace_back(); return items.back(); }
    size_t size() const { return items.size(); }
    const Vertex &back() const { return items.back(); }
    const Vertex &at(size_t i) const { return items[i]; }

    // Where a point lies for llvmpipe's clipping in the view that loadView read: clearly inside the view
    // volume, clearly outside it (the driver clips its draw, and splits its quads along B-D instead of
    // A-C), or too near a side to tell.
    enum class Side { Inside, Outside, Edge };
    // Reads the current modelview and projection for side().
    void loadView();
    Side side(const GLfloat position[3]) const;
    // True when side() finds every vertex clearly inside the view that loadView read.
    bool insideView() const;
    // One draw of every vertex as mode; colours and texture coordinates from the arrays when asked.
    // Leaves the client arrays off.
    void draw(GLenum mode, bool colours, bool texCoords) const;
    // Every four vertices a quad, drawn in one call as the triangles llvmpipe splits an unclipped quad
    // into: its first three corners and its first, third and fourth.
    void drawQuads(bool colours, bool texCoords);
    // Strips of perStrip vertices each, from strip first on, drawn in one call as the lines they are made
    // of (llvmpipe draws a strip as its segments, so the pixels are the strips').
    void drawLineStrips(size_t first, size_t perStrip, bool colours, bool texCoords);
    // The arrays for draws of the caller's own, and off again.
    void bind(bool colours, bool texCoords) const;
    static void unbind();

private:
    std::vector<Vertex> items;
    double mvp[16] = {};  // projection x modelview, column-major
    std::vector<GLuint> lineIndices;  // for drawLineStrips
    std::vector<GLuint> quadIndices;  // 0, 1, 2, 0, 2, 3, then the same 4 further on, for drawQuads
};
