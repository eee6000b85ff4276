#pragma once

#include <vector>

#include "engine/CVector3.h"

// Camera-facing sprites of one size, texture and colour (the caller's), each of which the reference draws in
// a draw of its own (a state change between them), drawn in the order added with drawCameraSprite's picture
// in few draws. llvmpipe draws a quad alone in its draw as the triangles of its diagonal from corner 0 to 2
// unless it must clip it: so each sprite that surely needs no clipping goes into one array of those
// triangles, one that may need clipping is drawn as its own quad, as drawCameraSprite draws it, and one
// wholly outside the view not at all.
class CSpriteBatch
{
public:
    // Room for capacity sprites a batch, allocated once.
    explicit CSpriteBatch(int capacity);

    // Starts a batch under the current modelview and projection, which stay until end().
    void begin(float halfSize);
    // Adds the sprite centred on position; at most capacity between begin and end.
    void add(const CVector3 &position);
    // Draws what is left of the batch; the current texture coordinate is then (0, 1), as after a sprite.
    void end();

    // What the last batch did with its sprites.
    struct Count
    {
        int batched;  // as triangles in an array
        int alone;    // as a quad in its own draw
        int outside;  // not at all
    };
    Count count() const { return counted; }

private:
    // Draws the triangles added since the last draw.
    void drawPending();

    std::vector<float> vertices;  // x, y, z, s, t of six vertices a sprite
    int capacity;
    int pending = 0;              // sprites in vertices not drawn yet
    int drawn = 0;                // sprites in vertices drawn already
    float halfSize = 0.0f;        // world units
    CVector3 right, up;           // the camera's axes in object space
    float mvp[16] = {};           // object space to clip space
    Count counted{0, 0, 0};
};
