#pragma once

#include <GL/gl.h>

#include <vector>

#include "engine/CVector3.h"
#include "scene/CScene.h"
#include "engine/CClipBox.h"

class CCamera;

// "schack": a very wide camera flying between a chessboard floor and ceiling towards a lit, spinning
// ball of tiles; every bar of the music flashes and cuts the camera, and a flash at 16 s turns the
// boards to ice.
class CFlyby : public virtual CScene
{
public:
    // What one drawTiledBall call sent to GL.
    struct BallCount
    {
        int bands;      // latitude bands
        int tiles;      // tiles over all bands, one quad each
        int triangles;  // four per tile, joining it to the centre
        int points;     // 1 for a degenerate ball, else 0
    };

    // Loads the ice texture, sets up the light and schedules the switch to textured boards.
    CFlyby();
    ~CFlyby() override;

    // One frame: camera, beat cut, two boards, the ball, glow and flashes.
    void draw() override;

    // The point the camera looks at and the ball flies along, at local time t (ms), world units.
    static CVector3 targetAt(int t);
    // Sets camera to the flight at local time t (ms); offset (ms) shifts the eye's x term only.
    static void cameraAt(int t, int offset, CCamera *camera);

    // The boards and the lit ball of local time t under the camera in force, without glow or flashes; on
    // the fast path only the board squares that can change the picture.
    void drawBoardsAndBall(int t);

    // The beat rule: beat 1 of the bar (of 1..4, 0 = none) starts the white flash and cuts the camera.
    void onBeat(int beat);
    // One chessboard of 80 x 80 squares of side size, centred on the current origin in its xz plane.
    void drawBoard(int size) { drawBoardSquares(size, nullptr); }
    // A ball of radius |radius| in |count| / 2 bands of |count| + 1 tiles, each tile joined to the
    // centre by a pyramid; a single point when |count| < 4 or radius is 0. Returns what it drew.
    BallCount drawTiledBall(double radius, int count);

    int getCameraTimeOffset() const { return cameraTimeOffset; }
    float getBoardTextured() const { return boardTextured; }

private:
    CFlyby(const CFlyby &) = delete;
    CFlyby &operator=(const CFlyby &) = delete;

    // drawBoard; with ball (the fast path) it leaves out the squares that cannot change the picture:
    // those wholly outside the view, and black squares whose screen box misses ball's.
    void drawBoardSquares(int size, const CClipBox *ball);
    // Where the ball at target can reach on the screen, under the camera's modelview in force.
    static CClipBox ballScreenBox(const CVector3 &target);

    GLuint iceTexture;     // the boards' reflection map
    CCamera *camera;       // owned
    int cameraTimeOffset;  // ms added to the local time in the eye's x term; grows by 11000 per bar
    float boardTextured;   // 0 until the flash at 16000 ms, then 1: boards are textured when not 0
    std::vector<float> cornerClip;  // the fast path's board corners in clip space, 4 floats each, made once
    std::vector<int> cornerCode;    // their outcodes
};
