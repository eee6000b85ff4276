/*
 * Keeps the GL state, matrices and textures that the show's drawing shares, and forwards the
 * full-picture passes to CPassSet. The single instance makes textures in its constructor, so a GL
 * context must be current at the first call to instance. createRenderTargets has to run before
 * radialBlur, glow and addFrameRepeated, because these hand on copyTexture and glowTexture, which
 * are 0 until then. setRenderSize reallocates the size-dependent textures under their old names,
 * so names held elsewhere stay valid. Timed verbs wrap their pass in a VerbSteps object.
 */
#include "engine/CEngine.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/CMusic.h"
#include "engine/CGlowReach.h"
#include "engine/CTextureManager.h"
#include "engine/passes/CGentlePass.h"
#include "engine/passes/CPassSet.h"

namespace {

// The caller's drawing up to a verb, then the verb itself, each booked to its step while the clock runs.
class VerbSteps
{
public:
    // The constructor closes the time since the last mark as the caller's own drawing, and the
    // destructor closes the verb's. The object must be a named local that lives to the end of the
    // method; a temporary would die at once, and the pass would be booked to a later mark.
    VerbSteps(CStepClock &clock, const char *verb) : clock(clock), verb(verb) { clock.mark(CEngine::kOwnDrawingStep); }
    ~VerbSteps() { clock.mark(verb); }
    VerbSteps(const VerbSteps &) = delete;
    VerbSteps &operator=(const VerbSteps &) = delete;

private:
    CStepClock &clock;
    // Only the pointer is kept, so the text must outlive the object; the callers here pass
    // literals.
    const char *verb;
};

constexpr double kFieldOfView = 25.0;      // degrees, the show's default lens
constexpr double kNearPlane = 0.1;         // world units
constexpr double kFarPlane = 900.0;        // world units
constexpr double kFrameFactorUnit = 0.1;   // frame factor per ms (1.0 per 10 ms)
constexpr float kFogStart = 0.005f;        // world units
constexpr float kFogEnd = 400.0f;          // world units
constexpr double kSkyRadius = 700.0;       // world units
constexpr int kSkySlices = 45;
constexpr int kSkyStacks = 45;
constexpr double kSkySwing = 720.0;        // degrees, amplitude of each sky rotation

}  // namespace

CEngine *CEngine::instance()
{
    static CEngine *engine = nullptr;
    if (!engine)
        engine = new CEngine();
    return engine;
}

CEngine::CEngine()
    : textureManager(new CTextureManager()),
      music(new CMusic()),
      copyTexture(0),
      glowTexture(0),
      trailTexture(0),
      sceneTexture(0),
      time(0),
      lastTime(0),
      frameFactor(0.0f),
      quadric(gluNewQuadric()),
      passes(nullptr),
      fastShapes(false)
{
    gluQuadricNormals(quadric, GLU_SMOOTH);
    // Both textures get their names and storage before CPassSet is built, because it is handed the
    // names.
    glGenTextures(1, &sceneTexture);
    defineBlackTexture(sceneTexture, area.getWidth(), area.getHeight());
    glGenTextures(1, &trailTexture);
    defineBlackTexture(trailTexture, area.getWidth(), area.getHeight());
    passes = new CPassSet(area, trailTexture, sceneTexture);
    // fastShapes is a copy of the pass set's answer, so it must be read again after each step that
    // may change the selection, as setRenderPath and createRenderTargets do.
    fastShapes = passes->fastSelected();
}

bool CEngine::initGL(int w, int h, int offsetY)
{
    // A changed size already sets the viewport in here with the area's own offset, while an
    // unchanged one returns at once. The setViewport call at the end covers both cases and lets
    // offsetY win.
    setRenderSize(RenderSize{w, h});
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    return setViewport(w, h, offsetY);
}

bool CEngine::setViewport(int w, int h, int offsetY)
{
    // A height of zero would divide by zero in the aspect ratio.
    if (h == 0)
        h = 1;
    glViewport(0, offsetY, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    float aspect = static_cast<float>(w) / static_cast<float>(h);
    gluPerspective(kFieldOfView, aspect, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glClearAccum(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_ACCUM_BUFFER_BIT);
    // The modelview matrix is current and reset on return, so a camera has to be applied again
    // after this call.
    glLoadIdentity();
    return true;
}

// Replaces the projection alone; the modelview matrix keeps its contents and is current on return.
// The lens holds until setViewport, which a change of render size also calls, brings back the
// default 25 degrees.
void CEngine::setFieldOfView(float degrees)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    float aspect = static_cast<float>(area.getWidth()) / static_cast<float>(area.getHeight());
    gluPerspective(degrees, aspect, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
}

void CEngine::updateFrameFactor()
{
    // A step of 16 ms gives 1.6. A second call at the same time gives 0, so this belongs once in
    // each frame.
    frameFactor = static_cast<float>((time - lastTime) * kFrameFactorUnit);
    lastTime = time;
}

void CEngine::setFog(float red, float green, float blue, float density)
{
    const GLfloat colour[4] = {red, green, blue, 0.0f};
    // The background is cleared to the fog's colour, so that distant shapes fade into it without
    // an outline.
    glClearColor(red, green, blue, 0.0f);
    glFogf(GL_FOG_START, kFogStart);
    glFogf(GL_FOG_END, kFogEnd);
    glFogfv(GL_FOG_COLOR, colour);
    // Exponential fog keeps e^(-density x distance) of a shape's own colour: density 0.01 at 100
    // units leaves about 37 percent.
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, density);
    glEnable(GL_FOG);
}

void CEngine::drawCube()
{
    struct Face { GLfloat normal[3]; GLfloat corners[4][3]; };
    // Corners are repeated for each face because the normal differs from face to face. They run
    // counterclockwise seen from outside, which GL takes as the front by default, so a reordered
    // face would vanish under back-face culling.
    static const Face faces[6] = {
        {{0, 1, 0}, {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}}},
        {{1, 0, 0}, {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}},
        {{0, -1, 0}, {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}}},
        {{0, 0, 1}, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},
        {{0, 0, -1}, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}},
        {{-1, 0, 0}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},
    };
    static const GLfloat texCoords[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    glBegin(GL_QUADS);
    for (const Face &face : faces) {
        glNormal3fv(face.normal);
        for (int i = 0; i < 4; ++i) {
            glTexCoord2fv(texCoords[i]);
            glVertex3fv(face.corners[i]);
        }
    }
    glEnd();
}

void CEngine::drawSkySphere()
{
    const double t = time;
    glPushMatrix();
    // Generated texture coordinates would override those the quadric supplies, so generation is
    // off for the sphere. On return it is on and blending is off, whatever the caller had set.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_BLEND);
    glRotatef(90.0f, 0, 1, 0);
    // The angle swings up to two full turns each way, with a cycle of 2 pi x 13000 ms, about 82 s.
    // The other two axes have different periods, so the combined motion does not soon repeat.
    glRotatef(static_cast<float>(std::sin(t / 13000.0) * kSkySwing), 1, 0, 0);
    glRotatef(static_cast<float>(std::sin(t / 12000.0) * kSkySwing), 0, 1, 0);
    glRotatef(static_cast<float>(std::sin(t / 11000.0) * kSkySwing), 0, 0, 1);
    gluQuadricTexture(quadric, GL_TRUE);
    // The far plane is at 900, so the sphere is not cut while the camera stays within 200 units of
    // its centre.
    gluSphere(quadric, kSkyRadius, kSkySlices, kSkyStacks);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glPopMatrix();
}

void CEngine::setFaceNormal(CVector3 a, CVector3 b, CVector3 c)
{
    const CVector3 n = faceNormal(a, b, c);
    glNormal3f(n.x, n.y, n.z);
}

// Takes the cross product of a - b and a - c, so swapping two corners flips the normal. The
// corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
CVector3 CEngine::faceNormal(CVector3 a, CVector3 b, CVector3 c)
{
    CVector3 e1 = a - b;
    CVector3 e2 = a - c;
    CVector3 n(e1.y * e2.z - e1.z * e2.y,
               e1.z * e2.x - e1.x * e2.z,
               e1.x * e2.y - e1.y * e2.x);
    float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A degenerate triangle keeps the zero normal rather than dividing by zero.
    if (length > 0.0f)
        n = CVector3(n.x / length, n.y / length, n.z / length);
    return n;
}

void CEngine::normalize(CVector3 *v)
{
    float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    // A zero vector is left as it is, so the result is not certain to have length 1.
    if (length > 0.0f) {
        v->x /= length;
        v->y /= length;
        v->z /= length;
    }
}

void CEngine::defineBlackTexture(GLuint name, int w, int h)
{
    // Given as BGRA bytes, the driver keeps the texels in that order, which the fast passes copy into fastest.
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    // The buffer grows to the largest size asked for and is kept. A smaller texture reads only its
    // beginning, so the contents must stay black.
    if (blackTexels.size() < bytes) {
        blackTexels.assign(bytes, 0);
        for (size_t alpha = 3; alpha < bytes; alpha += 4)
            blackTexels[alpha] = 255;  // RGB data would read as alpha 1
    }
    // The texture is left bound; a caller that must keep its binding saves it, as setRenderSize
    // does.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, blackTexels.data());
}

void CEngine::setRenderSize(const RenderSize &size)
{
    // Redefining the textures blackens them, so a call with the same size must stop here or the
    // trail would be lost.
    if (size == area.size())
        return;
    // The area takes the size first, because pixelScale, glowSize and offsetY are read from it
    // further down.
    area.setSize(size.width, size.height);
    textureManager->setMagnification(area.pixelScale());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    defineBlackTexture(sceneTexture, size.width, size.height);
    defineBlackTexture(trailTexture, size.width, size.height);
    for (GLuint texture : areaTextures)
        defineBlackTexture(texture, size.width, size.height);
    // Until createRenderTargets has run the pair has no names, and name 0 would redefine GL's
    // default texture.
    if (copyTexture != 0) {
        defineBlackTexture(copyTexture, size.width, size.height);
        defineBlackTexture(glowTexture, area.glowSize(), area.glowSize());
    }
    passes->resize();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    setViewport(size.width, size.height, area.offsetY());
}

GLuint CEngine::createAreaTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    defineBlackTexture(texture, area.getWidth(), area.getHeight());
    // Recorded so that setRenderSize can resize it under the same name; its picture turns black
    // then and has to be drawn again.
    areaTextures.push_back(texture);
    return texture;
}

ScreenRect CEngine::glowLit(const ScreenRect &lit) const
{
    return CGlowReach(lit, area.size()).lit();
}

void CEngine::setLineWidth(float classicPx)
{
    // At a pixel scale of 2 a width of 1.5 becomes 3, so lines keep their weight relative to the
    // picture.
    glLineWidth(classicPx * area.pixelScale());
}

void CEngine::setRenderPath(RenderMode mode)
{
    passes->select(mode);
    fastShapes = passes->fastSelected();
}

RenderMode CEngine::getRenderPath() const
{
    return passes->selected();
}

void CEngine::createRenderTargets()
{
    std::printf("%d %d \n", area.getWidth(), area.getHeight());
    // The first call makes the pair; later calls reuse it instead of leaking a fresh one.
    if (copyTexture == 0)
        glGenTextures(1, &copyTexture);
    if (glowTexture == 0)
        glGenTextures(1, &glowTexture);
    defineBlackTexture(copyTexture, area.getWidth(), area.getHeight());
    passes->build();
    // Read after build, so that it agrees with whichever path build leaves selected.
    fastShapes = passes->fastSelected();
    defineBlackTexture(glowTexture, area.glowSize(), area.glowSize());
}

void CEngine::radialBlur()
{
    const VerbSteps steps(stepClock, "radial blur");
    passes->radialBlur(copyTexture);
}

void CEngine::glow(const ScreenRect *lit)
{
    const VerbSteps steps(stepClock, "glow");
    passes->glow(copyTexture, glowTexture, lit);
}

void CEngine::addFrameRepeated(int count, float alpha)
{
    const VerbSteps steps(stepClock, "frame repeat");
    passes->addFrameRepeated(copyTexture, count, alpha);
}

void CEngine::beginFrame()
{
    const VerbSteps steps(stepClock, "frame start (clear, trail)");
    passes->beginFrame();
}

void CEngine::finishFrame()
{
    const VerbSteps steps(stepClock, "frame finish");
    passes->finishFrame();
}

void CEngine::beginScenePass()
{
    const VerbSteps steps(stepClock, "scene pass start");
    passes->beginScene();
}

void CEngine::endScenePass()
{
    const VerbSteps steps(stepClock, "scene pass end (trail mix)");
    passes->endScene();
}

void CEngine::addLayer(GLuint texture, const LayerHint &hint)
{
    const VerbSteps steps(stepClock, "add layer");
    passes->addLayer(texture, hint);
}

void CEngine::keepLayer(GLuint texture, bool black)
{
    const VerbSteps steps(stepClock, "keep layer");
    passes->keepLayer(texture, black);
}

void CEngine::fade(const GLfloat colour[3], float alpha)
{
    const VerbSteps steps(stepClock, "fade");
    passes->fade(colour, alpha);
}

// layers is a plain pointer despite the 5, so the caller must see to it that five entries exist.
// There is no VerbSteps here, so the time spent goes to the caller's own drawing when the next
// timed verb starts.
void CEngine::prepareOverlays(const OverlayLayer layers[5], const GLuint *dotsChoices, int dotsCount)
{
    passes->prepareOverlays(layers, dotsChoices, dotsCount);
}

void CEngine::prepareOverlaysAgain(const OverlayLayer layers[5], const GLuint *dotsChoices, int dotsCount)
{
    passes->prepareOverlaysAgain(layers, dotsChoices, dotsCount);
}

void CEngine::overlays(const OverlayLayer layers[5])
{
    const VerbSteps steps(stepClock, "overlays");
    passes->overlays(layers);
}

ScreenRect CEngine::litArea(GLuint texture)
{
    return CAreaQuadPass::litArea(texture);
}

void CEngine::setGentle(bool on)
{
    // Built at the first call, on or off, so that the key that turns it on later builds nothing in the frame loop.
    if (!gentle)
        gentle = new CGentlePass(area);
    // Only the change from off to on restarts the pass; repeated calls with true leave it running.
    if (on && !gentleOn)
        gentle->restart();
    gentleOn = on;
}

void CEngine::gentleFrame()
{
    // Undoes the scaling of updateFrameFactor, which must have run for this frame: 1.6 / 0.1 + 0.5
    // is 16.5, cut to 16. Without the half, a quotient of 15.999 would be cut to 15. setGentle
    // builds the pass before it sets gentleOn, so the pointer is valid here.
    if (gentleOn)
        gentle->apply(static_cast<int>(frameFactor / kFrameFactorUnit + 0.5));  // ms since the last frame
}
