#pragma once

// First: it asks GL/gl.h for the buffer-object entry points.
#include "engine/CShaderProgram.h"

#include "scenes/HeightMapFile.h"

// The landscape's terrain for the fast path: each triangle once (the strips draw every triangle twice,
// the second time exactly over the first), in square chunks held in buffer objects, and only the
// chunks whose bounds reach into the view volume, nearest first. Each chunk holds its own vertices and
// 16-bit indices from 0, drawn with its vertex range given, so that the driver shades each of its
// vertices once (global indices made it shade four vertices a quad).
class CTerrainMesh
{
public:
    static constexpr int kChunkQuads = 16;  // quads per side of a chunk
    static constexpr int kChunksPerSide = (HeightMapFile::kSize - 2) / kChunkQuads + 1;
    static constexpr int kChunks = kChunksPerSide * kChunksPerSide;

    CTerrainMesh() = default;
    // Frees the buffer objects.
    ~CTerrainMesh();
    CTerrainMesh(const CTerrainMesh &) = delete;
    CTerrainMesh &operator=(const CTerrainMesh &) = delete;

    // Builds vertices, colours (grey = 1 - height / greyRange), texture coordinates (grid / texSpan)
    // and the chunks' triangles from field; needs a GL context. Invalid without buffer objects or
    // draws from a base vertex.
    void build(const HeightMapFile::Field &field, float greyRange, float texSpan);
    bool valid() const { return vertexBuffer != 0; }

    // Draws the visible chunks under the current matrices and state; leaves the current colour and
    // texture coordinate at the strips' last vertex, as they leave them.
    void draw();
    // Chunks drawn by the last draw.
    int drawnChunks() const { return visibleCount; }

    // True when the box (object space) lies wholly outside one plane of the view volume of mvp
    // (column-major projection x modelview), with a margin for rounding.
    static bool outsideView(const float mvp[16], const float lower[3], const float upper[3]);

private:
    struct Chunk
    {
        int first;        // index of its first triangle index
        int count;        // triangle indices
        int base;         // its first vertex; its indices count from there
        int vertices;     // vertices it holds
        float lower[3];   // bounds, object space
        float upper[3];
    };

    unsigned int vertexBuffer = 0;  // positions, colours, texture coordinates
    unsigned int indexBuffer = 0;   // 16-bit triangle indices, chunk after chunk
    Chunk chunks[kChunks] = {};
    int order[kChunks] = {};        // visible chunks of the last draw, nearest first
    float depth[kChunks] = {};      // eye distance of each chunk's centre in the last draw
    int visibleCount = 0;
    float lastColour[3] = {0, 0, 0};
    float lastTexCoord[2] = {0, 0};
};
