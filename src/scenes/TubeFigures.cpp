#include "scenes/CTube.h"

#include <cmath>
#include <cstdlib>

#include "engine/CEngine.h"
#include "engine/CVector3.h"
#include "scenes/CFigureBatch.h"

namespace {

// The figures' angles are built on this value, so full turns overshoot a circle by a sliver.
constexpr double kPi = 3.14521;             // radians, "half turn"
constexpr double kHalfPi = 1.572605;        // radians
constexpr double kDegree = 0.01747338888888889;  // radians per degree, kPi / 180
constexpr int kMinSegments = 4;             // fewer segments draw a single point
constexpr double kPatchCover = 0.6;         // share of a cell that a patch covers, per direction

constexpr float kClusterRadius = 10.0f;     // world units, each ball
constexpr float kClusterSpread = 20.0f;     // world units, ball centres from the origin

// One cluster ball: its offset and the divisors of local time (ms) giving degrees about x, y, z.
struct ClusterBall
{
    float x, y, z;
    float perX, perY, perZ;  // ms per degree
};
constexpr ClusterBall kClusterBalls[] = {
    {-kClusterSpread, 0, 0, 10, 60, 50},
    {kClusterSpread, 0, 0, 70, 20, 50},
    {0, kClusterSpread, 0, 70, 10, 30},
    {0, -kClusterSpread, 0, 30, 27, 54},
    {0, 0, kClusterSpread, 30, 67, 54},
    {0, 0, -kClusterSpread, 30, 67, 54},
};

// Ripple: a wave around the longitude (3 periods per turn) and one along the latitude (8 per turn).
constexpr double kRippleLongAmp = 4.0;      // world units
constexpr double kRippleLongPeriod = 500.0; // ms per radian
constexpr double kRippleLongWaves = 6.0;    // kPi radians of phase per turn, a = count
constexpr double kRippleLatAmp = 5.0;       // world units
constexpr double kRippleLatPeriod = 600.0;  // ms per radian
constexpr double kRippleLatWaves = 16.0;    // kPi radians of phase per turn, b = count

constexpr double kKnotScale = 40.5;         // world units
constexpr double kKnotOffset = 2.0;         // keeps the knot radius positive
constexpr int kKnotStep = 3;                // degrees between rings
constexpr int kKnotEnd = 360;               // degrees, last ring
constexpr int kRingStep = 6;                // degrees between ring points
constexpr double kRingRadius = 8.0;         // world units, base of the pulsing radius
constexpr double kRingSpinAmp = 3.0;        // world units
constexpr double kRingSpinPeriod = 1000.0;  // ms per radian
constexpr double kRingSpinWaves = 3.0;      // per radian of ring angle
constexpr double kRingFastAmp = 2.0;        // world units
constexpr double kRingFastPeriod = 200.0;   // ms per radian
constexpr double kRingFastWaves = 20.0;     // per radian of knot angle
constexpr double kRingSlowAmp = 3.0;        // world units
constexpr double kRingSlowPeriod = 500.0;   // ms per radian
constexpr double kRingSlowWaves = 10.0;     // per radian of knot angle

// Unit vector of latitude theta and longitude phi (radians).
CVector3 unitVector(double theta, double phi)
{
    return CVector3(static_cast<float>(std::cos(theta) * std::cos(phi)),
                    static_cast<float>(std::sin(theta)),
                    static_cast<float>(std::cos(theta) * std::sin(phi)));
}

const GLfloat kWhite[4] = {1, 1, 1, 1};

// A patch of a ball: its corners' directions from the centre and the corners.
struct Patch
{
    CVector3 nE, nF, nG, nH;
    CVector3 e, f, g, h;
};

// Patch j of band i of a ball of n segments at centre m, radius r (world units).
Patch patchAt(const CVector3 &m, int n, float r, int i, int j)
{
    const double thetaA = 2 * kPi * (i + kPatchCover) / n - kHalfPi;
    const double thetaB = 2 * kPi * i / n - kHalfPi;
    const double phi = 2 * kPi * j / n;
    const double phiNext = 2 * kPi * (j + kPatchCover) / n;
    Patch p{unitVector(thetaA, phi), unitVector(thetaB, phi), unitVector(thetaB, phiNext), unitVector(thetaA, phiNext),
            CVector3(0, 0, 0), CVector3(0, 0, 0), CVector3(0, 0, 0), CVector3(0, 0, 0)};
    p.e = m + p.nE * r;
    p.f = m + p.nF * r;
    p.g = m + p.nG * r;
    p.h = m + p.nH * r;
    return p;
}

// True where a lit patch-ball quad glowing white shows exactly what the unlit quad shows: white
// current colour and material alpha, one-sided lighting, no fog, no texture image bound (texturing
// then does nothing whether enabled or not). Fills emission with the material's own (front and back
// alike).
bool quadsLightToWhite(GLfloat emission[4])
{
    GLfloat colour[4], diffuse[4], backEmission[4], backDiffuse[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, backDiffuse);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glGetMaterialfv(GL_BACK, GL_EMISSION, backEmission);
    GLint twoSided = 0, bound = 0, width = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    for (int k = 0; k < 4; ++k)
        if (colour[k] != 1.0f || emission[k] != backEmission[k])
            return false;
    return diffuse[3] == 1.0f && backDiffuse[3] == 1.0f && !twoSided && !glIsEnabled(GL_FOG) &&
           !glIsEnabled(GL_COLOR_MATERIAL) && bound == 0 && width == 0;
}

void vertex(const CVector3 &v) { glVertex3f(v.x, v.y, v.z); }
void normal(const CVector3 &v) { glNormal3f(v.x, v.y, v.z); }

CVector3 cross(const CVector3 &a, const CVector3 &b)
{
    return CVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Point of the (p, q) knot at angle theta (radians).
CVector3 knotPoint(double p, double q, double theta)
{
    const double r = kKnotScale * (std::sin(q * theta) + kKnotOffset);
    return CVector3(static_cast<float>(r * std::cos(p * theta)),
                    static_cast<float>(r * std::cos(q * theta)),
                    static_cast<float>(r * std::sin(p * theta)));
}

// Tube radius (world units) at ring angle g and knot angle x (radians), local time t (ms).
double ringRadius(double t, double g, double x)
{
    return kRingRadius + kRingSpinAmp * std::fabs(std::sin(t / kRingSpinPeriod + kRingSpinWaves * g))
           + kRingFastAmp * std::fabs(std::sin(t / kRingFastPeriod + kRingFastWaves * x))
           + kRingSlowAmp * std::fabs(std::sin(t / kRingSlowPeriod + kRingSlowWaves * x));
}

}  // namespace

void CTube::beginPrimitive(GLenum mode)
{
    if (mode <= GL_POLYGON)
        ++primitiveCounts[mode];
    glBegin(mode);
}

bool CTube::drawnAsPoint(const CVector3 &m, int segments, double radius)
{
    if (segments >= kMinSegments && radius != 0.0)
        return false;
    beginPrimitive(GL_POINTS);
    vertex(m);
    glEnd();
    return true;
}

int CTube::getPrimitiveCount(GLenum mode) const
{
    return mode <= GL_POLYGON ? primitiveCounts[mode] : 0;
}

void CTube::resetPrimitiveCounts()
{
    for (int &count : primitiveCounts)
        count = 0;
}

void CTube::drawBallCluster()
{
    const float t = static_cast<float>(getLocalTime());
    const int count = static_cast<int>(ballDetail);
    for (const ClusterBall &ball : kClusterBalls) {
        glPushMatrix();
        glTranslatef(ball.x, ball.y, ball.z);
        glRotatef(t / ball.perX, 1, 0, 0);
        glRotatef(t / ball.perY, 0, 1, 0);
        glRotatef(t / ball.perZ, 0, 0, 1);
        drawPatchBall(0, 0, 0, kClusterRadius, count);
        glPopMatrix();
    }
}

void CTube::drawPatchBall(float mx, float my, float mz, double radius, int count)
{
    CEngine *engine = CEngine::instance();
    const CVector3 m(mx, my, mz);
    const int n = std::abs(count);
    const float r = static_cast<float>(std::fabs(radius));
    if (drawnAsPoint(m, n, radius))
        return;
    GLfloat emission[4] = {0, 0, 0, 1};
    engine->drawShape([&] { drawPatches(m, n, r, false, emission); }, [&] { drawPatchesFast(m, n, r); });
}

void CTube::drawPatchesFast(const CVector3 &m, int n, float r)
{
    // The fast form keeps lighting on: the unlit white quads come out of the lighting as white when the
    // material glows white, so quads and walls share one lit draw, in the reference's order.
    GLfloat emission[4];
    const bool white = quadsLightToWhite(emission);
    // The walls' emission then comes from their vertex colour, which the driver's lighting adds to the
    // ambient product in one fused step: the same to the bit as its own sum only for a black emission.
    if (white && emission[0] == 0.0f && emission[1] == 0.0f && emission[2] == 0.0f) {
        // A quad too near a side of the view to tell how llvmpipe splits it keeps the ball a draw per patch.
        if (fillPatches(m, n, r, emission)) {
            drawLitBatch(patchBatch, emission);
            return;
        }
    }
    drawPatches(m, n, r, white, emission);
}

bool CTube::fillPatches(const CVector3 &m, int n, float r, const GLfloat emission[4])
{
    const CVector3 origin(0, 0, 0);
    patchBatch.clear();
    patchBatch.loadView();
    auto put = [&](const CVector3 &p, const CVector3 &normal, const GLfloat colour[4]) {
        CFigureBatch::Vertex &v = patchBatch.add();
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        v.normal[0] = normal.x, v.normal[1] = normal.y, v.normal[2] = normal.z;
        for (int k = 0; k < 4; ++k)
            v.colour[k] = colour[k];
    };
    for (int i = 0; i < n / 2; ++i) {
        for (int j = 0; j <= n; ++j) {
            const Patch patch = patchAt(m, n, r, i, j);
            const CVector3 &nE = patch.nE, &nF = patch.nF, &nG = patch.nG, &nH = patch.nH;
            const CVector3 &e = patch.e, &f = patch.f, &g = patch.g, &h = patch.h;
            // The quad as llvmpipe splits it in a draw of its own: E, F, G and E, G, H, or, where the
            // draw clips, E, F, H and F, G, H.
            bool clipped = false;
            for (const CVector3 *corner : {&e, &f, &g, &h}) {
                const GLfloat p[3] = {corner->x, corner->y, corner->z};
                const CFigureBatch::Side side = patchBatch.side(p);
                if (side == CFigureBatch::Side::Edge)
                    return false;
                clipped = clipped || side == CFigureBatch::Side::Outside;
            }
            const CVector3 *corners[4] = {&e, &f, &g, &h};
            const CVector3 *normals[4] = {&nE, &nF, &nG, &nH};
            static const int kSplitAC[6] = {0, 1, 2, 0, 2, 3}, kSplitBD[6] = {0, 1, 3, 1, 2, 3};
            for (const int k : clipped ? kSplitBD : kSplitAC)
                put(*corners[k], *normals[k], kWhite);
            const CVector3 walls[4][2] = {{e, f}, {e, g}, {g, h}, {h, f}};
            for (const auto &wall : walls) {
                const CVector3 normal = CEngine::faceNormal(m, wall[0], wall[1]);
                put(origin, normal, emission);
                put(wall[0], normal, emission);
                put(wall[1], normal, emission);
            }
        }
    }
    return true;
}

void CTube::drawLitBatch(const CFigureBatch &batch, const GLfloat emission[4])
{
    // Each vertex's colour is the material's emission: white on the quads, the material's own on the walls.
    GLfloat colour[4];
    GLint face = 0, mode = 0;
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &face);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &mode);
    glEnable(GL_LIGHTING);
    glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
    glEnable(GL_COLOR_MATERIAL);
    ++primitiveCounts[GL_TRIANGLES];
    batch.draw(GL_TRIANGLES, true, false);
    glDisable(GL_COLOR_MATERIAL);
    glColorMaterial(static_cast<GLenum>(face), static_cast<GLenum>(mode));
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glColor4fv(colour);
    // The current normal the reference's last wall left.
    glNormal3fv(batch.back().normal);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
}

void CTube::drawPatches(const CVector3 &m, int n, float r, bool litQuads, const GLfloat emission[4])
{
    CEngine *engine = CEngine::instance();
    const CVector3 origin(0, 0, 0);
    if (litQuads)
        glEnable(GL_LIGHTING);
    for (int i = 0; i < n / 2; ++i) {
        for (int j = 0; j <= n; ++j) {
            const Patch patch = patchAt(m, n, r, i, j);
            const CVector3 &nE = patch.nE, &nF = patch.nF, &nG = patch.nG, &nH = patch.nH;
            const CVector3 &e = patch.e, &f = patch.f, &g = patch.g, &h = patch.h;

            if (litQuads)
                glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kWhite);
            beginPrimitive(GL_QUADS);
            normal(nE);
            vertex(e);
            normal(nF);
            vertex(f);
            normal(nG);
            vertex(g);
            normal(nH);
            vertex(h);
            glEnd();

            if (litQuads) {
                glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
            } else {
                glDisable(GL_TEXTURE_2D);
                glEnable(GL_LIGHTING);
            }
            beginPrimitive(GL_TRIANGLES);
            engine->setFaceNormal(m, e, f);
            vertex(origin);
            vertex(e);
            vertex(f);
            engine->setFaceNormal(m, e, g);
            vertex(origin);
            vertex(e);
            vertex(g);
            engine->setFaceNormal(m, g, h);
            vertex(origin);
            vertex(g);
            vertex(h);
            engine->setFaceNormal(m, h, f);
            vertex(origin);
            vertex(h);
            vertex(f);
            glEnd();
            if (!litQuads) {
                glEnable(GL_TEXTURE_2D);
                glDisable(GL_LIGHTING);
            }
        }
    }
    if (litQuads) {
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
    }
}

float CTube::sphereDisplacement(float a, float b, float count) const
{
    const double t = getLocalTime();
    return static_cast<float>(
        kRippleLongAmp * std::sin(t / kRippleLongPeriod + kRippleLongWaves * kPi * a / count)
        + kRippleLatAmp * std::sin(t / kRippleLatPeriod + kRippleLatWaves * kPi * b / count));
}

void CTube::drawDisplacedSphere(float mx, float my, float mz, double radius, int count,
                                GLenum primitive)
{
    const CVector3 m(mx, my, mz);
    const int n = std::abs(count);
    const float r = static_cast<float>(std::fabs(radius));
    if (drawnAsPoint(m, n, radius))
        return;
    CEngine::instance()->drawShape([&] { drawSphereCells(m, n, r, primitive); },
                                   [&] { drawSphereFast(m, n, r, primitive); });
}

void CTube::drawSphereCells(const CVector3 &m, int n, float r, GLenum primitive)
{
    const float nf = static_cast<float>(n);
    // One corner of a cell: longitude step j, latitude step i.
    auto corner = [&](int j, int i) {
        const CVector3 dir = unitVector(2 * kPi * i / n - kHalfPi, 2 * kPi * j / n);
        normal(dir);
        glTexCoord2f(j / nf, 2 * i / nf);
        vertex(m + dir * (r + sphereDisplacement(static_cast<float>(j), static_cast<float>(i), nf)));
    };
    for (int i = 0; i < n / 2; ++i) {
        for (int j = 0; j <= n; ++j) {
            beginPrimitive(primitive);
            corner(j, i + 1);
            corner(j, i);
            corner(j + 1, i);
            corner(j + 1, i + 1);
            glEnd();
            glEnable(GL_TEXTURE_2D);
        }
    }
}

void CTube::drawSphereFast(const CVector3 &m, int n, float r, GLenum primitive)
{
    const bool solid = primitive == GL_QUADS;
    if (!solid && primitive != GL_LINE_STRIP) {
        drawSphereCells(m, n, r, primitive);
        return;
    }
    // The corners, each once: longitude steps 0 to n + 1, latitude steps 0 to n / 2.
    const int columns = n + 2, rows = n / 2 + 1;
    const float nf = static_cast<float>(n);
    sphereCorners.clear();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const CVector3 dir = unitVector(2 * kPi * i / n - kHalfPi, 2 * kPi * j / n);
            const CVector3 p =
                m + dir * (r + sphereDisplacement(static_cast<float>(j), static_cast<float>(i), nf));
            CFigureBatch::Vertex &v = sphereCorners.add();
            v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
            v.normal[0] = dir.x, v.normal[1] = dir.y, v.normal[2] = dir.z;
            v.texCoord[0] = j / nf, v.texCoord[1] = 2 * i / nf;
        }
    sphereCorners.loadView();
    // Where the driver clips, the diagonal of each quad depends on the vertices drawn before it.
    if (solid && !sphereCorners.insideView()) {
        drawSphereCells(m, n, r, primitive);
        return;
    }
    // A cell's corners (longitude, latitude step from its first) in the reference's order.
    static const int kCellCorners[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    sphereBatch.clear();
    for (int i = 0; i < n / 2; ++i)
        for (int j = 0; j <= n; ++j)
            for (const auto &c : kCellCorners)
                sphereBatch.add() = sphereCorners.at((i + c[1]) * columns + j + c[0]);
    if (solid) {
        ++primitiveCounts[GL_TRIANGLES];
        sphereBatch.drawQuads(false, true);
    } else {
        // One strip per cell as in the reference, the first before texturing comes on.
        ++primitiveCounts[GL_LINE_STRIP];
        sphereBatch.bind(false, true);
        glDrawArrays(GL_LINE_STRIP, 0, 4);
        CFigureBatch::unbind();
        glEnable(GL_TEXTURE_2D);
        sphereBatch.drawLineStrips(1, 4, false, true);
    }
    glEnable(GL_TEXTURE_2D);
    // The normal and texture coordinate the reference's last corner left.
    const CFigureBatch::Vertex &last = sphereBatch.back();
    glNormal3fv(last.normal);
    glTexCoord2fv(last.texCoord);
}

void CTube::drawKnotTube(float p, float q)
{
    CEngine *engine = CEngine::instance();
    const double t = getLocalTime();
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glBindTexture(GL_TEXTURE_2D, iceTexture);
    glEnable(GL_BLEND);
    CEngine::instance()->setLineWidth(1.0f);

    CVector3 prevPoint(0, 0, 0), prevU(0, 0, 0), prevV(0, 0, 0);
    for (int k = 0; k <= kKnotEnd; k += kKnotStep) {
        const double theta = k * kDegree;
        const double thetaNext = (k + kKnotStep) * kDegree;
        const CVector3 point = knotPoint(p, q, theta);
        const CVector3 tangent = knotPoint(p, q, thetaNext) - point;
        const CVector3 sum = knotPoint(p, q, thetaNext) + point;
        CVector3 u = cross(tangent, sum);
        CVector3 v = cross(u, tangent);
        engine->normalize(&v);
        engine->normalize(&u);

        if (k > 0) {
            beginPrimitive(GL_QUADS);
            CVector3 prevA(0, 0, 0), prevZ(0, 0, 0);
            for (int g = 0; g <= kKnotEnd; g += kRingStep) {
                const double angle = g * kDegree;
                const float s = static_cast<float>(std::sin(angle));
                const float c = static_cast<float>(std::cos(angle));
                const float radius = static_cast<float>(ringRadius(t, angle, thetaNext));
                const float prevRadius = static_cast<float>(ringRadius(t, angle, theta));
                const CVector3 a = point + (u * s + v * c) * radius;
                const CVector3 z = prevPoint + (prevU * s + prevV * c) * prevRadius;
                if (g > 0) {
                    engine->setFaceNormal(prevA, prevZ, a);
                    vertex(prevA);
                    vertex(a);
                    vertex(z);
                    vertex(prevZ);
                }
                prevA = a;
                prevZ = z;
            }
            glEnd();
        }
        prevPoint = point;
        prevU = u;
        prevV = v;
    }
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}
