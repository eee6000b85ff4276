#include "scenes/CTerrainMesh.h"

#include <cmath>
#include <algorithm>
#include <vector>

#include "engine/CClipBox.h"
#include "engine/CGLFeatures.h"

namespace {

constexpr int kSize = HeightMapFile::kSize;
constexpr int kVertexFloats = 8;        // x, y, z, grey r, g, b, s, t
// Triangles handed to the driver between flushes. llvmpipe bins a whole batch before its threads start
// on it; in batches of this size they start early and the binned batch stays small (the whole terrain
// at once took 23 ms against 16.5, its main thread 12.3 ms against 6.4).
constexpr int kTrianglesPerFlush = 4096;

}  // namespace

CTerrainMesh::~CTerrainMesh()
{
    if (vertexBuffer != 0)
        glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer != 0)
        glDeleteBuffers(1, &indexBuffer);
}

void CTerrainMesh::build(const HeightMapFile::Field &field, float greyRange, float texSpan)
{
    if (vertexBuffer != 0 || !CGLFeatures::vertexBuffers() || !CGLFeatures::baseVertex())
        return;
    std::vector<float> vertices;
    const size_t side = static_cast<size_t>(kChunksPerSide) * (kChunkQuads + 1);  // vertices, a row shared by two chunks twice
    vertices.reserve(side * side * kVertexFloats);
    // The strips' final draw of each triangle, in its vertex order: for quad (i, j) the triangle
    // (i,j) (i+1,j) (i,j+1), then (i,j+1) (i+1,j+1) (i+1,j), the last quad of a row turned as
    // (i,j+1) (i+1,j) (i+1,j+1).
    std::vector<unsigned short> indices;
    indices.reserve(static_cast<size_t>(kSize - 1) * (kSize - 1) * 6);
    int c = 0;
    for (int cj = 0; cj < kChunksPerSide; ++cj)
        for (int ci = 0; ci < kChunksPerSide; ++ci, ++c) {
            Chunk &chunk = chunks[c];
            const int i0 = ci * kChunkQuads, j0 = cj * kChunkQuads;
            const int iEnd = std::min(kSize - 1, i0 + kChunkQuads), jEnd = std::min(kSize - 1, j0 + kChunkQuads);
            const int rows = jEnd - j0 + 1;  // vertices per column of the chunk
            chunk.first = static_cast<int>(indices.size());
            chunk.base = static_cast<int>(vertices.size() / kVertexFloats);
            chunk.vertices = (iEnd - i0 + 1) * rows;
            for (int k = 0; k < 3; ++k) {
                chunk.lower[k] = INFINITY;
                chunk.upper[k] = -INFINITY;
            }
            for (int i = i0; i <= iEnd; ++i)
                for (int j = j0; j <= jEnd; ++j) {
                    const float *v = field[i][j];
                    const float grey = 1.0f - v[1] / greyRange;
                    const float values[kVertexFloats] = {v[0], v[1], v[2], grey, grey, grey, i / texSpan, j / texSpan};
                    vertices.insert(vertices.end(), values, values + kVertexFloats);
                }
            auto local = [&](int i, int j) { return static_cast<unsigned short>((i - i0) * rows + (j - j0)); };
            for (int j = j0; j < jEnd; ++j)
                for (int i = i0; i < iEnd; ++i) {
                    const unsigned short a = local(i, j), b = local(i + 1, j), d = local(i, j + 1), e = local(i + 1, j + 1);
                    const bool lastQuad = i == kSize - 2;
                    const unsigned short quad[6] = {a, b, d, d, lastQuad ? b : e, lastQuad ? e : b};
                    for (unsigned short index : quad) {
                        indices.push_back(index);
                        const float *p = &vertices[(static_cast<size_t>(chunk.base) + index) * kVertexFloats];
                        for (int k = 0; k < 3; ++k) {
                            chunk.lower[k] = std::min(chunk.lower[k], p[k]);
                            chunk.upper[k] = std::max(chunk.upper[k], p[k]);
                        }
                    }
                }
            chunk.count = static_cast<int>(indices.size()) - chunk.first;
        }
    const float lastGrey = 1.0f - field[kSize - 1][kSize - 1][1] / greyRange;
    for (float &channel : lastColour)
        channel = lastGrey;
    lastTexCoord[0] = lastTexCoord[1] = (kSize - 1) / texSpan;

    GLint previousArray = 0, previousElements = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArray);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &previousElements);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(unsigned short), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, previousArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, previousElements);
}

bool CTerrainMesh::outsideView(const float mvp[16], const float lower[3], const float upper[3])
{
    return CClipBox::outside(mvp, lower, upper);
}

void CTerrainMesh::draw()
{
    float mvp[16];
    CClipBox::currentTransform(mvp);

    visibleCount = 0;
    for (int c = 0; c < kChunks; ++c) {
        const Chunk &chunk = chunks[c];
        if (chunk.count == 0 || outsideView(mvp, chunk.lower, chunk.upper))
            continue;
        // Eye distance of the centre (row 3 of the projection is -z for a perspective).
        float centre[3];
        for (int k = 0; k < 3; ++k)
            centre[k] = 0.5f * (chunk.lower[k] + chunk.upper[k]);
        depth[c] = mvp[3] * centre[0] + mvp[7] * centre[1] + mvp[11] * centre[2] + mvp[15];
        // Insertion into the nearest-first order: depth hides farther chunks before they are shaded.
        int k = visibleCount++;
        while (k > 0 && depth[order[k - 1]] > depth[c]) {
            order[k] = order[k - 1];
            --k;
        }
        order[k] = c;
    }

    GLint previousArray = 0, previousElements = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArray);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &previousElements);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    const GLsizei stride = kVertexFloats * sizeof(float);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const void *>(0));
    glColorPointer(3, GL_FLOAT, stride, reinterpret_cast<const void *>(3 * sizeof(float)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void *>(6 * sizeof(float)));
    int unflushed = 0;  // triangles
    for (int k = 0; k < visibleCount; ++k) {
        const Chunk &chunk = chunks[order[k]];
        glDrawRangeElementsBaseVertex(
            GL_TRIANGLES, 0, chunk.vertices - 1, chunk.count, GL_UNSIGNED_SHORT,
            reinterpret_cast<const void *>(static_cast<size_t>(chunk.first) * sizeof(unsigned short)), chunk.base);
        unflushed += chunk.count / 3;
        if (unflushed >= kTrianglesPerFlush) {
            glFlush();
            unflushed = 0;
        }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, previousArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, previousElements);
    glColor3f(lastColour[0], lastColour[1], lastColour[2]);
    glTexCoord2f(lastTexCoord[0], lastTexCoord[1]);
}
