// First: it asks GL/gl.h for the entry points of programs and samplers.
#include "engine/CFrameTarget.h"

#include "live/CReadout.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/CDemo.h"
#include "audio/CMusic.h"
#include "demo/CEffectNode.h"
#include "show/CShowClock.h"
#include "live/CTimelineNavigator.h"
#include "demo/CTrack.h"
#include "engine/CDataFolder.h"
#include "engine/CGLFeatures.h"
#include "engine/CEngine.h"
#include "scene/CScene.h"

namespace {

// The bitmap fonts from Debian's xfonts-base, smallest first.
constexpr const char *kFontFiles[CReadout::kFonts] = {"6x13.pcf.gz", "9x18.pcf.gz", "12x24.pcf.gz"};
// A window 720 px high asks for glyphs of 20 px.
constexpr int kLinesPerHeight = 36;   // glyph height := window height / this
constexpr double kRateWindowMs = 1000.0;
constexpr float kBackingAlpha = 0.75f;  // dark enough for white text over the brightest frame

// ms as mm:ss.mmm.
void clock(char *out, size_t size, int ms)
{
    // Minutes do not wrap into hours: 83456 gives 01:23.456 and 3600000 gives 60:00.000.
    std::snprintf(out, size, "%02d:%02d.%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
}

}  // namespace

// newest starts at the ring's last slot so that the first countFrame wraps it round to slot 0.
CReadout::CReadout(const CDemo *demo, const CTimelineNavigator *navigator, const char *fontFolder)
    : demo(demo), navigator(navigator), shown(false), frameTimes(), frameCount(0), newest(kFrameHistory - 1)
{
    const std::string folder = CDataFolder::resolve(fontFolder);
    // A font that fails to load keeps its slot, so an index still stands for the same size;
    // sizeFor passes over it.
    for (int i = 0; i < kFonts; ++i)
        fonts[i].load((folder + "/" + kFontFiles[i]).c_str());
}

void CReadout::countFrame()
{
    // The steady clock does not jump when the system time is set, so differences between frame
    // times stay true durations.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    countFrame(std::chrono::duration<double, std::milli>(now).count());
}

void CReadout::countFrame(double ms)
{
    // Once the ring is full this overwrites the oldest time. frameCount stops at the ring's size,
    // and the readers below use it to keep away from slots not written yet.
    newest = (newest + 1) % kFrameHistory;
    frameTimes[newest] = ms;
    if (frameCount < kFrameHistory)
        ++frameCount;
}

// Walks back from the newest frame until one lies a full window behind it. The age is taken from
// that frame, not from the present, so the figure stands still when no frames are counted. Frames
// 20 ms apart: the 50th back is 980 ms old and counts, the next is 1000 ms old and ends the walk,
// giving 50. With nothing counted the result is 0.
int CReadout::framesPerSecond() const
{
    int frames = 0;
    for (int i = 0; i < frameCount; ++i) {
        // Adding the ring's size keeps the index from going negative: newest 0 and i 1 give slot
        // 1023.
        const double at = frameTimes[(newest - i + kFrameHistory) % kFrameHistory];
        if (frameTimes[newest] - at >= kRateWindowMs)
            break;
        ++frames;
    }
    return frames;
}

double CReadout::frameMs() const
{
    // One frame has no predecessor to measure from.
    if (frameCount < 2)
        return 0.0;
    return frameTimes[newest] - frameTimes[(newest - 1 + kFrameHistory) % kFrameHistory];
}

int CReadout::compose(char lines[kMaxLines][kLineChars]) const
{
    // Each line goes through snprintf with kLineChars, so one that is too long is cut and still
    // ends in a NUL.
    int count = 0;
    const int now = demo->getTime();
    char text[32];
    clock(text, sizeof text, now);
    std::snprintf(lines[count++], kLineChars, "%s%s", text, demo->isRunning() ? "" : "  paused");

    const std::vector<CTrack *> &tracks = demo->getTracks();
    const int trackLines = static_cast<int>(tracks.size());
    // Of 12 lines this leaves 8 for tracks. Another line outside the track loop needs this 4
    // raised with it, or a full readout writes past the array.
    const int room = kMaxLines - 4;  // the time, the loop, the rate and the sound take the rest
    for (int i = 0; i < trackLines && i < room; ++i) {
        // The last track line becomes a count only when the tracks do not fit: 8 tracks are all
        // listed, while 10 give 7 lines and "(3 more tracks)".
        if (i == room - 1 && trackLines > room) {
            std::snprintf(lines[count++], kLineChars, "(%d more tracks)", trackLines - i);
            break;
        }
        const CTrack *track = tracks[i];
        const CEffectNode *node = track->activeNodeAt(now);
        if (!node) {
            std::snprintf(lines[count++], kLineChars, "%-8.8s -", track->getName().c_str());
            continue;
        }
        const int local = now - node->getStart();
        // The scene's getName returns a copy, which lives until this statement ends; its c_str
        // must not be kept beyond the call.
        std::snprintf(lines[count++], kLineChars, "%-8.8s %-9.9s %4d.%03d s  (%d.%03d-%d.%03d)",
                      track->getName().c_str(), node->getScene()->getName().c_str(), local / 1000, local % 1000,
                      node->getStart() / 1000, node->getStart() % 1000, node->getStop() / 1000, node->getStop() % 1000);
    }

    const int start = navigator->getLoopStart(), end = navigator->getLoopEnd();
    if (navigator->isLooping()) {
        // A loop with only an end runs from 0, as isLooping and advance take it.
        const int from = start == CTimelineNavigator::kNone ? 0 : start;
        std::snprintf(lines[count++], kLineChars, "loop     %d.%03d-%d.%03d", from / 1000, from % 1000, end / 1000,
                      end % 1000);
    } else if (start != CTimelineNavigator::kNone) {
        std::snprintf(lines[count++], kLineChars, "loop     from %d.%03d", start / 1000, start % 1000);
    }

    const RenderSize size = CEngine::instance()->getRenderSize();
    std::snprintf(lines[count++], kLineChars, "%3d fps  %5.1f ms  %s  %dx%d", framesPerSecond(), frameMs(),
                  CEngine::instance()->getRenderPathName(), size.width, size.height);

    const CMusic *music = CEngine::instance()->music;
    // The lead is shown only while the clock follows the sound; with no clock set, or one not
    // following, the line says wall time.
    if (showClock && showClock->isFollowing())
        std::snprintf(lines[count++], kLineChars, "sound    %s %5.1f ms  picture %+5.1f ms", music->getSoundPath(),
                      music->getLatencyMs(), showClock->getMeasuredLeadMs());
    else
        std::snprintf(lines[count++], kLineChars, "sound    %s %5.1f ms  picture on wall time", music->getSoundPath(),
                      music->getLatencyMs());
    return count;
}

CReadout::Size CReadout::sizeFor(int windowHeight) const
{
    const int wanted = windowHeight / kLinesPerHeight;  // px of glyph height
    // Ends on the largest loaded font no taller than wanted. The first loaded one is taken
    // whatever its height, so a small window still gets text; -1 means that none loaded.
    int chosen = -1;
    for (int i = 0; i < kFonts; ++i)
        if (fonts[i].isLoaded() && (chosen < 0 || fonts[i].getCellHeight() <= wanted))
            chosen = i;
    if (chosen < 0)
        return Size{-1, 1};
    // With a 24 px largest font, a window 2160 px high wants 60 and gets scale 2; one of 1440 px
    // wants 40 and stays at 1.
    const int height = fonts[chosen].getCellHeight();
    // Only the largest size grows further, by whole pixels per pixel.
    const int scale = chosen == kFonts - 1 && wanted >= 2 * height ? wanted / height : 1;
    return Size{chosen, scale};
}

void CReadout::draw(int width, int height) const
{
    if (!shown)
        return;
    const Size size = sizeFor(height);
    if (size.font < 0)
        return;
    const CBitmapFont &font = fonts[size.font];
    char lines[kMaxLines][kLineChars];
    const int count = compose(lines);
    // The backing is as wide as the longest line, so it has to be measured before anything is
    // drawn.
    int columns = 0;
    for (int i = 0; i < count; ++i)
        columns = std::max(columns, static_cast<int>(std::char_traits<char>::length(lines[i])));
    const int cellWidth = font.getCellWidth() * size.scale, cellHeight = font.getCellHeight() * size.scale;
    // The backing reaches pad px beyond the text on each side: cells 12 px wide give a margin of
    // 12 and a pad of 7, so it starts 5 px from the window's edge.
    const int margin = cellWidth, pad = cellWidth / 2 + 1;

    // Programs and sampler objects are outside what glPushAttrib keeps.
    GLint program = 0, sampler = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const bool samplers = CGLFeatures::samplers();
    // Pushed before the texture unit is switched, so that the pop at the end brings back the
    // caller's active unit too.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glActiveTexture(GL_TEXTURE0);
    if (samplers) {
        // This query answers for the active unit, so it has to follow the switch to unit 0.
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        glBindSampler(0, 0);
    }
    glUseProgram(0);
    // glPushAttrib saves the matrix mode but not the matrices, so each of the three stacks is
    // pushed here and popped below.
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Top and bottom are swapped to make y run downwards in window pixels, so line i lies i cells
    // below the first.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    const GLenum off[] = {GL_DEPTH_TEST, GL_LIGHTING, GL_FOG, GL_CULL_FACE, GL_SCISSOR_TEST, GL_ALPHA_TEST,
                          GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_COLOR_MATERIAL};
    for (GLenum capability : off)
        glDisable(capability);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glDisable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, kBackingAlpha);
    glRecti(margin - pad, margin - pad, margin + columns * cellWidth + pad, margin + count * cellHeight + pad);

    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < count; ++i)
        font.draw(lines[i], margin, margin + i * cellHeight, size.scale);

    // The texture matrix stack belongs to the active unit, so the pops come before glPopAttrib
    // switches back to the caller's unit.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    if (samplers)
        glBindSampler(0, static_cast<GLuint>(sampler));
    glPopAttrib();
    glUseProgram(static_cast<GLuint>(program));
}
