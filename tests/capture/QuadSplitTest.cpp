#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "support/GLContext.h"

// A small GL program apart from the show: why the knot tube's moments in RenderPathsTest keep a limit
// of their own. llvmpipe draws a GL_QUADS quad as two triangles, split along A-C or along B-D, and
// which one depends on whether a vertex outside the view lies within the same 4096 vertices of its
// draw; where Mesa cuts an immediate-mode batch into draws depends on every vertex drawn before. A
// quad that is not convex on screen, as the tube's folded quads are, then covers other pixels after
// an unrelated, invisible draw: the same commands on the same state give different pictures.
namespace {

constexpr int kSize = 128;           // px, side of the window
constexpr float kLayer = 0.25f;      // colour of one additive layer: overlaps show as brighter pixels
constexpr int kFiller = 1000;        // collapsed quads after the dart: the batch stays within 4096 vertices
constexpr int kEarlierStep = 64;     // vertices added to the earlier draw from one picture to the next
constexpr int kEarlierMost = 8192;   // vertices: a full 64 KB immediate-mode buffer of these 2D ones

using Picture = std::vector<unsigned char>;

bool openWindow()
{
    static int state = 0;  // 0 untried, 1 open, -1 failed
    if (state != 0)
        return state > 0;
    state = -1;
    if (!GLContext::openWindow(kSize, kSize))
        return false;
    glViewport(0, 0, kSize, kSize);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(kLayer, kLayer, kLayer);
    state = 1;
    return true;
}

bool onLlvmpipe()
{
    const char *renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    return renderer && std::strstr(renderer, "llvmpipe");
}

// The dart: A, B, C, D in window space, C its one inward corner, so A-C runs inside it and B-D outside.
constexpr float kDart[4][2] = {{-0.8f, -0.8f}, {0.8f, -0.8f}, {-0.2f, -0.2f}, {-0.8f, 0.8f}};

void corner(int i) { glVertex2f(kDart[i][0], kDart[i][1]); }

void dartQuad()
{
    for (int i = 0; i < 4; ++i)
        corner(i);
}

// The dart as the two triangles of one diagonal, A-C (ABC, ACD) or B-D (ABD, BCD).
void dartTriangles(bool alongAC)
{
    const int order[2][6] = {{0, 1, 3, 1, 2, 3}, {0, 1, 2, 0, 2, 3}};
    for (const int i : order[alongAC ? 1 : 0])
        corner(i);
}

// corners vertices at one point: no pixel.
void collapsed(int corners)
{
    for (int i = 0; i < corners; ++i)
        glVertex2f(0.9f, 0.9f);
}

// corners vertices of a primitive far outside the view: no pixel, but the draw must clip.
void outside(int corners)
{
    const float x[4] = {50.0f, 51.0f, 51.0f, 50.0f}, y[4] = {50.0f, 50.0f, 51.0f, 51.0f};
    for (int i = 0; i < corners; ++i)
        glVertex2f(x[i], y[i]);
}

// Points outside the view in a draw of their own: they only fill Mesa's vertex buffer.
void earlierDraw(int vertices)
{
    glBegin(GL_POINTS);
    for (int i = 0; i < vertices; ++i)
        glVertex2f(5.0f, 5.0f);
    glEnd();
    glFlush();
}

// Pixels of a and b that differ in any channel.
int differing(const Picture &a, const Picture &b)
{
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 3)
        count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return count;
}

template <typename Draw> Picture picture(Draw draw)
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    draw();
    Picture rgb(static_cast<size_t>(kSize) * kSize * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

#define REQUIRE_LLVMPIPE()                                                  \
    do {                                                                    \
        if (!openWindow())                                                  \
            GTEST_SKIP() << "no display for an OpenGL window";              \
        if (!onLlvmpipe())                                                  \
            GTEST_SKIP() << "shows a behaviour of llvmpipe";                \
    } while (0)

TEST(QuadSplit, AQuadOutsideTheViewInTheSameBatchTurnsTheDiagonal)
{
    REQUIRE_LLVMPIPE();
    const Picture alongAC = picture([] { glBegin(GL_TRIANGLES); dartTriangles(true); glEnd(); });
    const Picture alongBD = picture([] { glBegin(GL_TRIANGLES); dartTriangles(false); glEnd(); });
    ASSERT_GT(differing(alongAC, alongBD), 0) << "the dart must not be convex";

    const Picture alone = picture([] { glBegin(GL_QUADS); dartQuad(); glEnd(); });
    const Picture beside = picture([] { glBegin(GL_QUADS); dartQuad(); outside(4); glEnd(); });
    EXPECT_EQ(differing(alone, alongAC), 0);
    EXPECT_EQ(differing(beside, alongBD), 0);
}

TEST(QuadSplit, VerticesDrawnBeforeDecideHowTheSameQuadsAreDrawn)
{
    REQUIRE_LLVMPIPE();
    const Picture alongAC = picture([] { glBegin(GL_TRIANGLES); dartTriangles(true); glEnd(); });
    const Picture alongBD = picture([] { glBegin(GL_TRIANGLES); dartTriangles(false); glEnd(); });

    // One batch: the dart, collapsed quads, a quad outside the view; the same after each earlier draw.
    int splitAC = 0, splitBD = 0, other = 0, trianglesChanged = 0;
    for (int earlier = 0; earlier <= kEarlierMost; earlier += kEarlierStep) {
        const Picture quads = picture([earlier] {
            earlierDraw(earlier);
            glBegin(GL_QUADS);
            dartQuad();
            collapsed(4 * kFiller);
            outside(4);
            glEnd();
        });
        const bool ac = differing(quads, alongAC) == 0, bd = differing(quads, alongBD) == 0;
        splitAC += ac;
        splitBD += bd;
        other += !ac && !bd;
        // The same batch with the dart's triangles given: one picture whatever came before.
        const Picture triangles = picture([earlier] {
            earlierDraw(earlier);
            glBegin(GL_TRIANGLES);
            dartTriangles(true);
            collapsed(3 * kFiller);
            outside(3);
            glEnd();
        });
        trianglesChanged += differing(triangles, alongAC) > 0;
    }
    EXPECT_EQ(other, 0);
    EXPECT_GT(splitAC, 0) << "llvmpipe now splits these quads the same way whatever came before: "
                             "the knot moments' own limit in RenderPathsTest can go";
    EXPECT_GT(splitBD, 0);
    EXPECT_EQ(trianglesChanged, 0);
    std::printf("of %d pictures of the same quads, %d split along A-C and %d along B-D\n",
                kEarlierMost / kEarlierStep + 1, splitAC, splitBD);
}

}  // namespace
