/*
 * Checks the engine's vector arithmetic, camera and clock against worked numbers and against
 * gluLookAt. Normals and camera transforms end up in GL state, so they are read back with
 * glGetFloatv, which needs a context. Tests that use the engine share one instance and so inherit
 * its state.
 */
#include <gtest/gtest.h>

#include <GL/glu.h>

#include "engine/CCamera.h"
#include "engine/CEngine.h"
#include "engine/CVector3.h"
#include "support/GLContext.h"

namespace {

void expectVector(const CVector3 &v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// The modelview matrix after loading the identity and running apply.
template <typename Apply>
std::array<GLfloat, 16> modelviewAfter(Apply apply)
{
    std::array<GLfloat, 16> m{};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    apply();
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    // Keeps the transform of apply from leaking into whatever draws next; the matrix mode stays
    // GL_MODELVIEW.
    glLoadIdentity();
    return m;
}

}  // namespace

TEST(Vector, Operators)
{
    const CVector3 a(1, 2, 3), b(4, 5, 6);
    expectVector(a + b, 5, 7, 9);
    expectVector(a - b, -3, -3, -3);
    expectVector(a * 2.0f, 2, 4, 6);
}

TEST(Vector, NormalizeScalesToUnitLengthAndLeavesZeroAlone)
{
    REQUIRE_GL();
    CEngine *engine = CEngine::instance();
    CVector3 v(3, 0, 4);
    engine->normalize(&v);
    expectVector(v, 0.6f, 0.0f, 0.8f);
    // A zero vector has no direction, and dividing by its length would give NaN, which fails the
    // comparison.
    CVector3 zero(0, 0, 0);
    engine->normalize(&zero);
    expectVector(zero, 0, 0, 0);
}

TEST(Vector, FaceNormalIsTheUnitNormalOfTheTriangle)
{
    REQUIRE_GL();
    CEngine *engine = CEngine::instance();
    GLfloat n[4] = {};
    // Swapping b and c turns the normal round, so winding matters. In the last case the edges (0,
    // 0, 3) and (2, 0, 0) have the cross product (0, 6, 0), scaled to (0, 1, 0).
    struct Case { CVector3 a, b, c; float x, y, z; } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 0, 1},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0, 0, -1},
        {{0, 5, 0}, {0, 5, 3}, {2, 5, 0}, 0, 1, 0},  // non-unit edges still give a unit normal
    };
    for (const Case &c : cases) {
        engine->setFaceNormal(c.a, c.b, c.c);
        glGetFloatv(GL_CURRENT_NORMAL, n);
        EXPECT_NEAR(n[0], c.x, 1e-6);
        EXPECT_NEAR(n[1], c.y, 1e-6);
        EXPECT_NEAR(n[2], c.z, 1e-6);
    }
}

TEST(Camera, DefaultAndSetCamerasMatchGluLookAt)
{
    REQUIRE_GL();
    CCamera camera;
    expectVector(camera.eye, 0, 0, 0);
    expectVector(camera.centre, 0, 1, 0.5f);
    expectVector(camera.up, 0, 0, 1);
    EXPECT_EQ(modelviewAfter([&] { camera.apply(); }),
              modelviewAfter([] { gluLookAt(0, 0, 0, 0, 1, 0.5, 0, 0, 1); }));

    camera.set(0, 50, -128, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(modelviewAfter([&] { camera.apply(); }),
              modelviewAfter([] { gluLookAt(0, 50, -128, 0, 0, 0, 0, 1, 0); }));
}

TEST(EngineClock, FrameFactorIsElapsedEngineTimeInTensOfMilliseconds)
{
    REQUIRE_GL();
    CEngine *engine = CEngine::instance();
    // Sets the starting point: without this update the first case would measure from the time an
    // earlier test left.
    engine->setTime(0);
    engine->updateFrameFactor();
    // Each factor counts from the case before: (1037 - 37) / 10 = 100, and a clock set back gives
    // (1000 - 1037) / 10 = -3.7, not clamped to zero.
    struct Case { int time; float factor; } cases[] = {{37, 3.7f}, {37, 0.0f}, {1037, 100.0f}, {1000, -3.7f}};
    for (const Case &c : cases) {
        engine->setTime(c.time);
        engine->updateFrameFactor();
        EXPECT_FLOAT_EQ(engine->getFrameFactor(), c.factor) << c.time;
        EXPECT_EQ(engine->getTime(), c.time);
    }
}
