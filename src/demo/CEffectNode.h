#pragma once

class CScene;

constexpr int kDefaultFadeLength = 300;  // ms

// One timed use of a scene on a track: active from start (inclusive) to stop (exclusive).
class CEffectNode
{
public:
    CEffectNode(int startMs, int durationMs, CScene *scene);

    void setFadeIn(int lengthMs, float red, float green, float blue);
    void setFadeOut(int lengthMs, float red, float green, float blue);
    int getStart() const { return start; }
    int getStop() const { return stop; }
    CScene *getScene() const { return scene; }
    bool isActiveAt(int timeMs) const { return start <= timeMs && timeMs < stop; }

    // Alpha of the fade quad at local time, or a negative value when no quad is laid.
    float fadeAlphaAt(int localMs) const;

    // Draws the scene for timeline time timeMs, then the fade quad.
    void draw(int timeMs);

private:
    int start;               // ms of timeline time
    int stop;                // ms of timeline time
    float fadeInColor[3];    // red, green, blue
    float fadeOutColor[3];   // stored; both fades are laid in fadeInColor
    int fadeInLength;        // ms
    int fadeOutLength;       // ms
    CScene *scene;           // not owned
};
