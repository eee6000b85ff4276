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

int vertexIndex(int i, int j)
{
    return i * kSize + j;
}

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
    if (vertexBuffer != 0 || !CGLFeatures::vertexBuffers())
        return;
    std::vector<float> vertices(static_cast<size_t>(kSize) * kSize * kVertexFloats);
    for (int i = 0; i < kSize; ++i)
        for (int j = 0; j < kSize; ++j) {
            float *out = &vertices[static_cast<size_t>(vertexIndex(i, j)) * kVertexFloats];
            const float *v = field[i][j];
            const float grey = 1.0f - v[1] / greyRange;
            const float values[kVertexFloats] = {v[0], v[1], v[2], grey, grey, grey, i / texSpan, j / texSpan};
            for (int k = 0; k < kVertexFloats; ++k)
                out[k] = values[k];
        }
    // The strips' final draw of each triangle, in its vertex order: for quad (i, j) the triangle
    // (i,j) (i+1,j) (i,j+1), then (i,j+1) (i+1,j+1) (i+1,j), the last quad of a row turned as
    // (i,j+1) (i+1,j) (i+1,j+1).
    std::vector<unsigned int> indices;
    indices.reserve(static_cast<size_t>(kSize - 1) * (kSize - 1) * 6);
    int c = 0;
    for (int cj = 0; cj < kChunksPerSide; ++cj)
        for (int ci = 0; ci < kChunksPerSide; ++ci, ++c) {
            Chunk &chunk = chunks[c];
            chunk.first = static_cast<int>(indices.size());
            for (int k = 0; k < 3; ++k) {
                chunk.lower[k] = INFINITY;
                chunk.upper[k] = -INFINITY;
            }
            const int jEnd = std::min(kSize - 1, (cj + 1) * kChunkQuads);
            const int iEnd = std::min(kSize - 1, (ci + 1) * kChunkQuads);
            for (int j = cj * kChunkQuads; j < jEnd; ++j)
                for (int i = ci * kChunkQuads; i < iEnd; ++i) {
                    const unsigned int a = vertexIndex(i, j), b = vertexIndex(i + 1, j);
                    const unsigned int d = vertexIndex(i, j + 1), e = vertexIndex(i + 1, j + 1);
                    const bool lastQuad = i == kSize - 2;
                    const unsigned int quad[6] = {a, b, d, d, lastQuad ? b : e, lastQuad ? e : b};
                    for (unsigned int index : quad) {
                        indices.push_back(index);
                        const float *p = &vertices[static_cast<size_t>(index) * kVertexFloats];
                        for (int k = 0; k < 3; ++k) {
                            chunk.lower[k] = std::min(chunk.lower[k], p[k]);
                            chunk.upper[k] = std::max(chunk.upper[k], p[k]);
                        }
                    }
                }
            chunk.count = static_cast<int>(indices.size()) - chunk.first;
        }
    const float *last = &vertices[static_cast<size_t>(vertexIndex(kSize - 1, kSize - 1)) * kVertexFloats];
    for (int k = 0; k < 3; ++k)
        lastColour[k] = last[3 + k];
    lastTexCoord[0] = last[6];
    lastTexCoord[1] = last[7];

    GLint previousArray = 0, previousElements = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArray);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &previousElements);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(float), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(unsigned int), indices.data(), GL_STATIC_DRAW);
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
        glDrawElements(GL_TRIANGLES, chunk.count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void *>(static_cast<size_t>(chunk.first) * sizeof(unsigned int)));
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
