#include "scenes/CFlyby.h"

#include <cmath>
#include <cstdlib>

#include "audio/CMusic.h"
#include "engine/CCamera.h"
#include "engine/CEngine.h"
#include "engine/CTextRenderer.h"
#include "engine/CTextureManager.h"
#include "scenes/SineWave.h"

namespace {

constexpr const char *kIcePath = "data/gfx/iceTex.png";

constexpr double kTurn = 3.14521;  // stands where pi would: a full turn slightly overshoots

// Flight path, world units over ms.
constexpr SineWave kTargetX{40.0, 3000.0, 0.0, 5.0};
constexpr SineWave kTargetY{5.0, 2000.0, 0.0, 5.0};
constexpr SineWave kTargetZ{60.0, 3000.0, 0.0, 0.0};
constexpr SineWave kEyeX{80.0, 3000.0, -0.2, 0.0};  // on local time plus the cut offset
constexpr float kEyeY = 10.0f;
constexpr SineWave kEyeZ{70.0, 3000.0, -0.3, 0.0};
constexpr SineWave kUpY{1.0, 2000.0, 0.0, 0.0};  // taken by absolute value; up is not normalised
constexpr SineWave kUpZ{1.0, 3000.0, 0.0, 0.0};  // taken by absolute value
constexpr double kUpYLift = 0.1;
constexpr double kUpZLift = 0.2;

constexpr int kCutBeat = 1;             // the bar's beat that flashes and cuts
constexpr int kCutStep = 11000;         // ms added to the camera offset per cut
constexpr int kIceMs = 16000;           // local time of the flash that textures the boards
constexpr float kFogDensity = 0.03f;
constexpr float kBoardFov = 130.0f;     // degrees
constexpr float kBallFov = 105.0f;      // degrees
constexpr float kFloorY = -10.0f;       // world units
constexpr float kCeilingRise = 30.0f;   // world units from floor to ceiling
constexpr int kBoardSquare = 4;         // world units per square
constexpr int kBoardSquares = 80;       // squares per side
constexpr int kBoardCorners = kBoardSquares + 1;  // grid corners per side
constexpr float kSquareAlpha = 0.5f;

constexpr float kBallScale = 0.7f;
constexpr double kBallSpinX = 30.0;     // ms per degree
constexpr double kBallSpinY = 60.0;     // ms per degree
constexpr double kBallSpinZ = 50.0;     // ms per degree
constexpr double kBallRadius = 5.0;     // world units before the scale
constexpr int kBallDivisions = 25;
constexpr int kMinDivisions = 4;
constexpr double kTileCover = 0.6;      // share of a band's height and a longitude step a tile covers

constexpr double kPi = 3.14159265358979323846;  // the lens maths of GLU, unlike the flight, uses true pi
constexpr double kDegreesPerHalfTurn = 180.0;
constexpr float kBallBoundSlack = 1.01f;  // the ball's bounding radius grown against rounding
constexpr float kBallMarginPx = 4.0f;     // px added around the ball's screen box

// Unit direction of latitude a and longitude b (radians).
CVector3 direction(double a, double b)
{
    return CVector3(static_cast<float>(std::cos(a) * std::cos(b)), static_cast<float>(std::sin(a)),
                    static_cast<float>(std::cos(a) * std::sin(b)));
}

}  // namespace

CFlyby::CFlyby()
    : iceTexture(0), camera(nullptr), cameraTimeOffset(0), boardTextured(0.0f),
      cornerClip(static_cast<size_t>(kBoardCorners) * kBoardCorners * 4), cornerCode(static_cast<size_t>(kBoardCorners) * kBoardCorners)
{
    CEngine *engine = CEngine::instance();
    iceTexture = engine->textureManager->load(kIcePath);
    setupLighting();
    camera = new CCamera();
    camera->set(0, 5, -10, 0, 5, 0, 0, 1, 0);
    textRenderer = new CTextRenderer();
    engine->createRenderTargets();
    addFlash(&boardTextured, 1.0f, kIceMs, true);
    cameraTimeOffset = 0;
    boardTextured = 0.0f;
}

CFlyby::~CFlyby()
{
    delete textRenderer;
    textRenderer = nullptr;
    delete camera;
}

CVector3 CFlyby::targetAt(int t)
{
    return CVector3(static_cast<float>(kTargetX.at(t)), static_cast<float>(kTargetY.at(t)),
                    static_cast<float>(kTargetZ.at(t)));
}

void CFlyby::cameraAt(int t, int offset, CCamera *cam)
{
    const CVector3 target = targetAt(t);
    cam->set(static_cast<float>(kEyeX.at(t + offset)), kEyeY, static_cast<float>(kEyeZ.at(t)),
             target.x, target.y, target.z,
             0.0f, static_cast<float>(std::fabs(kUpY.at(t)) + kUpYLift),
             static_cast<float>(std::fabs(kUpZ.at(t)) + kUpZLift));
}

void CFlyby::onBeat(int beat)
{
    if (beat != kCutBeat)
        return;
    startFlash();
    cameraTimeOffset += kCutStep;
}

void CFlyby::draw()
{
    CEngine *engine = CEngine::instance();
    const int t = getLocalTime();

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    cameraAt(t, cameraTimeOffset, camera);
    camera->apply();

    // The cut takes effect from the next frame; this one is already placed.
    onBeat(engine->music->getBeat());

    drawBoardsAndBall(t);

    engine->glow();
    drawFlash();
    runFlashes();
}

void CFlyby::drawBoardsAndBall(int t)
{
    CEngine *engine = CEngine::instance();
    const CVector3 target = targetAt(t);
    engine->setFog(0.0f, 0.0f, 0.0f, kFogDensity);
    engine->setFieldOfView(kBoardFov);

    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, iceTexture);
    glEnable(GL_TEXTURE_2D);

    // The fast form draws only the board squares that can change the picture.
    glPushMatrix();
    engine->drawShape(
        [&] {
            glTranslatef(0.0f, kFloorY, 0.0f);
            drawBoardSquares(kBoardSquare, nullptr);
            glTranslatef(0.0f, kCeilingRise, 0.0f);
            drawBoardSquares(kBoardSquare, nullptr);
        },
        [&] {
            const CClipBox ballBox = ballScreenBox(target);
            glTranslatef(0.0f, kFloorY, 0.0f);
            drawBoardSquares(kBoardSquare, &ballBox);
            glTranslatef(0.0f, kCeilingRise, 0.0f);
            drawBoardSquares(kBoardSquare, &ballBox);
        });
    glPopMatrix();

    // The ball is lit by light 0 with the default grey material; normals are not renormalised.
    glPushMatrix();
    engine->setFieldOfView(kBallFov);
    glScalef(kBallScale, kBallScale, kBallScale);
    glTranslatef(target.x, target.y, target.z);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glRotatef(static_cast<float>(t / kBallSpinX), 1.0f, 0.0f, 0.0f);
    glRotatef(static_cast<float>(t / kBallSpinY), 0.0f, 1.0f, 0.0f);
    glRotatef(static_cast<float>(t / kBallSpinZ), 0.0f, 0.0f, 1.0f);
    drawTiledBall(kBallRadius, kBallDivisions);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glPopMatrix();
}

CClipBox CFlyby::ballScreenBox(const CVector3 &target)
{
    // The ball's projection differs from the boards' in force only in its two scale terms.
    float modelview[16], projection[16], mvp[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const double toRadians = kPi / kDegreesPerHalfTurn / 2.0;  // and halved: the lens's half angle
    const float zoom = static_cast<float>(std::tan(kBoardFov * toRadians) / std::tan(kBallFov * toRadians));
    projection[0] *= zoom;
    projection[5] *= zoom;
    CClipBox::multiply(projection, modelview, mvp);

    // Every tile lies within kBallRadius of the ball's centre; the box holds the cube around that sphere.
    const float radius = static_cast<float>(kBallScale * kBallRadius) * kBallBoundSlack;
    const CVector3 centre = target * kBallScale;
    const float lower[3] = {centre.x - radius, centre.y - radius, centre.z - radius};
    const float upper[3] = {centre.x + radius, centre.y + radius, centre.z + radius};
    CClipBox box;
    box.addBox(mvp, lower, upper);
    box.widen(2.0f * kBallMarginPx / kRenderWidth, 2.0f * kBallMarginPx / kRenderHeight);
    return box;
}

void CFlyby::drawBoardSquares(int size, const CClipBox *ball)
{
    glPushMatrix();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    CEngine::instance()->setLineWidth(1.0f);
    glBindTexture(GL_TEXTURE_2D, iceTexture);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    if (boardTextured == 0.0f)
        glDisable(GL_TEXTURE_2D);
    const float half = kBoardSquares / 2.0f * size;
    glTranslatef(-half, 0.0f, -half);
    if (ball) {
        // Each grid corner once: the squares' tests read the four corners they share with their neighbours.
        float mvp[16] = {};
        CClipBox::currentTransform(mvp);
        for (int r = 0; r <= kBoardSquares; ++r)
            for (int k = 0; k <= kBoardSquares; ++k) {
                const int corner = r * kBoardCorners + k;
                CClipBox::transform(mvp, static_cast<float>(r * size), 0.0f, static_cast<float>(k * size),
                                    &cornerClip[static_cast<size_t>(corner) * 4]);
                cornerCode[corner] = CClipBox::outcode(&cornerClip[static_cast<size_t>(corner) * 4]);
            }
    }
    glBegin(GL_QUADS);
    for (int r = 0; r < kBoardSquares; ++r) {
        for (int k = 0; k < kBoardSquares; ++k) {
            const float shade = (r + k) % 2 == 0 ? 1.0f : 0.0f;
            if (ball) {
                const int at[4] = {r * kBoardCorners + k, (r + 1) * kBoardCorners + k, (r + 1) * kBoardCorners + k + 1,
                                   r * kBoardCorners + k + 1};
                const float *corners[4];
                for (int c = 0; c < 4; ++c)
                    corners[c] = &cornerClip[static_cast<size_t>(at[c]) * 4];
                if (cornerCode[at[0]] & cornerCode[at[1]] & cornerCode[at[2]] & cornerCode[at[3]])
                    continue;
                // Black stays black under any ice texture and the black fog, on a frame cleared to black:
                // such a square shows only through its depth, and only the ball is tested against that
                // (its alpha is never read: the glow rewrites every pixel of the render area).
                if (shade == 0.0f) {
                    CClipBox box;
                    for (const float *corner : corners)
                        box.add(corner);
                    if (!box.mayMeet(*ball))
                        continue;
                }
            }
            glColor4f(shade, shade, shade, kSquareAlpha);
            glNormal3f(0.0f, 1.0f, 0.0f);
            glVertex3i(r * size, 0, k * size);
            glVertex3i((r + 1) * size, 0, k * size);
            glVertex3i((r + 1) * size, 0, (k + 1) * size);
            glVertex3i(r * size, 0, (k + 1) * size);
        }
    }
    glEnd();
    if (ball) {
        // The colour and normal of the last square stay current, drawn or left out.
        const float last = (kBoardSquares - 1 + kBoardSquares - 1) % 2 == 0 ? 1.0f : 0.0f;
        glColor4f(last, last, last, kSquareAlpha);
        glNormal3f(0.0f, 1.0f, 0.0f);
    }
    glPopMatrix();
}

CFlyby::BallCount CFlyby::drawTiledBall(double radius, int count)
{
    CEngine *engine = CEngine::instance();
    BallCount drawn{0, 0, 0, 0};
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    const double r = std::fabs(radius);
    const int n = std::abs(count);
    if (n < kMinDivisions || r <= 0.0) {
        glBegin(GL_POINTS);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glEnd();
        drawn.points = 1;
        return drawn;
    }
    const double step = 2.0 * kTurn / n;  // radians per band and per tile
    const double pole = kTurn / 2.0;      // radians
    const CVector3 centre(0.0f, 0.0f, 0.0f);
    const float size = static_cast<float>(r);
    for (int j = 0; j < n / 2; ++j) {
        const double lower = j * step - pole;
        const double upper = (j + kTileCover) * step - pole;
        for (int i = 0; i <= n; ++i) {
            const double first = i * step;
            const double second = (i + kTileCover) * step;
            const CVector3 e1 = direction(upper, first);
            const CVector3 e2 = direction(lower, first);
            const CVector3 e3 = direction(lower, second);
            const CVector3 e4 = direction(upper, second);
            const CVector3 p1 = e1 * size, p2 = e2 * size, p3 = e3 * size, p4 = e4 * size;

            glBegin(GL_QUADS);
            glNormal3f(e1.x, e1.y, e1.z); glVertex3f(p1.x, p1.y, p1.z);
            glNormal3f(e2.x, e2.y, e2.z); glVertex3f(p2.x, p2.y, p2.z);
            glNormal3f(e3.x, e3.y, e3.z); glVertex3f(p3.x, p3.y, p3.z);
            glNormal3f(e4.x, e4.y, e4.z); glVertex3f(p4.x, p4.y, p4.z);
            glEnd();
            ++drawn.tiles;

            const CVector3 sides[4][2] = {{p1, p2}, {p1, p3}, {p3, p4}, {p4, p2}};
            glBegin(GL_TRIANGLES);
            for (const auto &side : sides) {
                engine->setFaceNormal(centre, side[0], side[1]);
                glVertex3f(centre.x, centre.y, centre.z);
                glVertex3f(side[0].x, side[0].y, side[0].z);
                glVertex3f(side[1].x, side[1].y, side[1].z);
                ++drawn.triangles;
            }
            glEnd();
        }
        ++drawn.bands;
    }
    return drawn;
}
