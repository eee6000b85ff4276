#pragma once

#include "scenes/CTerrainMesh.h"

#include <GL/gl.h>

#include "engine/CVector3.h"
#include "scene/CScene.h"
#include "scenes/CSpriteBatch.h"
#include "scenes/HeightMapFile.h"

class CCamera;

// "landscape": a height-map terrain under falling particle sprites, a camera sweeping over it on
// sine paths, and the opening credits glowing in a layer of their own.
class CLandscape : public virtual CScene
{
public:
    static constexpr int kGridSize = HeightMapFile::kSize;  // vertices per side of the terrain
    static constexpr int kParticleCount = 512;

    // One falling particle, in the frame translated by (-256, 0, -256).
    struct Particle
    {
        CVector3 position;  // world units
        float speed;        // fall multiplier, 1.0 to about 2.63
    };

    // Vertex (4i, h/5, -4j) of column i and row j; h the height-map byte.
    using HeightField = HeightMapFile::Field;

    // Loads the images, builds the terrain and particles, schedules the credits and camera cuts.
    CLandscape();
    ~CLandscape() override;

    // One frame: letters into their glowing layer, then sky, terrain, particles, music pulse, flashes.
    void draw() override;

    // Sets camera to the sweep at local time t (ms) with the cut offset (ms).
    static void cameraAt(int t, float offset, CCamera *camera);
    // One frame's move of a particle at local time t (ms): fall by frameFactor, sway, wrap to the top.
    static void updateParticle(Particle &particle, int t, float frameFactor);
    // Fills field from the top-left 256x256 pixels of an 8-bit BMP; false (one line on stderr)
    // and a flat field when the file is missing, not an 8-bit BMP or smaller than 256x256.
    static bool readHeightMap(const char *path, HeightField &field);

    float getCameraTimeOffset() const { return cameraTimeOffset; }
    const Particle &getParticle(int i) const { return particles[i]; }
    // Stored (x, y, z) of the terrain vertex of column i, row j.
    const float *getVertex(int i, int j) const { return heightField[i][j]; }

private:
    CLandscape(const CLandscape &) = delete;
    CLandscape &operator=(const CLandscape &) = delete;

    // Reads "data/gfx/heightMap.bmp" into heightField.
    void loadHeightMap();
    // The terrain as 255 triangle strips, shaded darker where high, ice texture stretched once.
    void drawTerrain();
    // The terrain as the show defines it: one triangle strip per grid row in immediate mode.
    void drawTerrainStrips();
    // Moves and draws every particle as a camera-facing sprite.
    void drawParticles(int t);

    GLuint particleTexture;   // sprite of one particle
    GLuint iceTexture;        // terrain texture and the letters' reflection map
    GLuint textLayerTexture;  // 1024x512, the glowing letters of the current frame
    float cameraTimeOffset;   // ms added to the local time in most camera terms
    CCamera *camera;          // owned
    HeightField heightField;  // [column][row], world units
    CTerrainMesh terrainMesh; // the fast path's terrain, built from heightField
    Particle particles[kParticleCount];
    CSpriteBatch sprites;     // the fast path's particle sprites
};
