#include "scenes/CSpriteBatch.h"

// First: it asks GL/gl.h for the buffer-object entry points.
#include "engine/CShaderProgram.h"

#include <cmath>

#include "engine/CClipBox.h"
#include "scenes/CameraSprite.h"

namespace {

constexpr int kVertexFloats = 5;       // x, y, z, s, t
constexpr int kSpriteVertices = 6;     // two triangles
// Clip-space slack relative to w, a hundred float steps: a corner nearer a plane than this may clip. Depth lies
// within 3e-4 of the far plane's 1 for most of the view, so the slack must stay well under that.
constexpr float kClipMargin = 1e-5f;
constexpr float kMinW = 1e-3f;         // clip w at or below which a corner surely clips

// The quad's triangles along its diagonal from corner 0 to 2, corner after corner as llvmpipe splits it in a
// draw that needs no clipping.
constexpr int kTriangleCorners[kSpriteVertices] = {0, 1, 2, 0, 2, 3};
constexpr float kTexCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// True unless the clip-space point lies inside every plane of the view volume by the margin.
bool mayClip(const float clip[4])
{
    const float w = clip[3];
    if (w <= kMinW)
        return true;
    const float inner = w * (1.0f - kClipMargin);
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(clip[axis]) >= inner)
            return true;
    return false;
}

}  // namespace

CSpriteBatch::CSpriteBatch(int capacity)
    : vertices(static_cast<size_t>(capacity) * kSpriteVertices * kVertexFloats), capacity(capacity), right(0, 0, 0),
      up(0, 0, 0)
{
}

void CSpriteBatch::begin(float size)
{
    halfSize = size;
    GLfloat m[16];  // column-major: rows 0 and 1 are the eye's right and up axes in object space
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    right = CVector3(m[0], m[4], m[8]);
    up = CVector3(m[1], m[5], m[9]);
    CClipBox::currentTransform(mvp);
    pending = drawn = 0;
    counted = Count{0, 0, 0};
}

void CSpriteBatch::add(const CVector3 &position)
{
    CVector3 corners[4];
    cameraSpriteCorners(position, right, up, halfSize, corners);
    int shared = ~0;
    bool clips = false;
    for (const CVector3 &c : corners) {
        float clip[4];
        CClipBox::transform(mvp, c.x, c.y, c.z, clip);
        shared &= CClipBox::outcode(clip);
        clips = clips || mayClip(clip);
    }
    if (shared != 0) {
        ++counted.outside;
        return;
    }
    if (clips) {
        // Drawn after the sprites before it, as its own quad: the driver splits it as it splits the reference's.
        drawPending();
        drawCameraSpriteQuad(corners);
        ++counted.alone;
        return;
    }
    if (drawn + pending >= capacity)
        return;
    float *out = &vertices[static_cast<size_t>(drawn + pending) * kSpriteVertices * kVertexFloats];
    for (int corner : kTriangleCorners) {
        const float values[kVertexFloats] = {corners[corner].x, corners[corner].y, corners[corner].z,
                                             kTexCorners[corner][0], kTexCorners[corner][1]};
        for (float value : values)
            *out++ = value;
    }
    ++pending;
    ++counted.batched;
}

void CSpriteBatch::drawPending()
{
    if (pending == 0)
        return;
    GLint previousArray = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousArray);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLsizei stride = kVertexFloats * sizeof(float);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, vertices.data());
    glTexCoordPointer(2, GL_FLOAT, stride, vertices.data() + 3);
    glDrawArrays(GL_TRIANGLES, drawn * kSpriteVertices, pending * kSpriteVertices);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, previousArray);
    drawn += pending;
    pending = 0;
}

void CSpriteBatch::end()
{
    drawPending();
    glTexCoord2f(kTexCorners[3][0], kTexCorners[3][1]);
}
