#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

class CScene;
class CTrack;

constexpr int kDotsLayers = 3;
constexpr int kShowLength = 184000;  // ms of engine clock after which the show ends

// The director: registry of named scenes, tracks of effect nodes, the timeline clock, overlays.
class CDemo
{
public:
    // Loads the overlay textures; needs the engine and a GL context.
    CDemo();
    ~CDemo();

    // Names scene and appends it to the registry (not owned).
    void addScene(const std::string &name, CScene *scene);
    // Appends a new, empty track.
    void addTrack(const std::string &name);
    // Adds a node to the first track called trackName for every scene registered as sceneName.
    void addEffectNode(const std::string &sceneName, const std::string &trackName,
                       int startMs, int durationMs);

    // Reads tracks and nodes from an XML script; each problem with it is one line on stderr.
    void loadScript(const char *path);
    // Writes the tracks and nodes in the script format.
    void saveScript(const char *path) const;
    // Reads the script again and puts its tracks in place of the current ones, the timeline time and the
    // scenes' state kept: true with one line on stdout. A script with any problem (not well-formed, no
    // track, a node without a name or time, a stop before its start, an unknown scene) changes nothing:
    // false with one line on stderr saying what is wrong.
    bool reloadScript(const char *path);
    // Images the scenes or the overlays use were uploaded again: whatever was measured from them is again.
    void imagesReloaded();

    // Advances the timeline by deltaMs (unless paused) and draws one whole frame.
    void frame(int deltaMs);
    // Pauses or resumes timeline and music together; prints "toggle".
    void togglePause();
    // Moves the timeline by deltaMs, not below 0; the music follows while running.
    void seek(int deltaMs);
    // Moves the timeline to timeMs (not below 0), the music with it while running; the beat clock as a
    // run leaves it after its frame at lastFrameMs (at most timeMs), and no dot-layer choice after that.
    void jumpTo(int timeMs, int lastFrameMs);

    int getTime() const { return time; }
    bool isRunning() const { return running; }
    const std::vector<CTrack *> &getTracks() const { return tracks; }
    const std::vector<CScene *> &getScenes() const { return scenes; }

private:
    CDemo(const CDemo &) = delete;
    CDemo &operator=(const CDemo &) = delete;

    // Lays the dot, frame, tinted dirt and dirt layers over the finished picture.
    void drawOverlays();

    std::vector<CScene *> scenes;  // registry, not owned
    std::vector<CTrack *> tracks;  // owned, in drawing order
    bool running;
    int time;                      // ms of timeline time
    GLuint dirtTexture;
    GLuint overlayTexture;
    GLuint dirtTexture1;           // green-tinted, pulsing
    GLuint dirtTexture2;           // blue-tinted, pulsing
    GLuint dotsTextures[kDotsLayers];
    int dotsIndex;
    int lastDotsChoice;            // ms of timeline time
};
