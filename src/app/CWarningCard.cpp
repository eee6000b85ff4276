// First: it asks GL/gl.h for the entry points of programs and frame buffers.
#include "engine/CFrameTarget.h"

#include "app/CWarningCard.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/CDataFolder.h"
#include "engine/CGLFeatures.h"

namespace {

// Smallest first: show() searches from the end for the largest font and from the front for its
// fallback.
constexpr const char *kFontFiles[CWarningCard::kFonts] = {"9x18.pcf.gz", "12x24.pcf.gz"};
// The longest line has 70 characters, so 80 leaves a margin at the sides.
constexpr int kColumnsWanted = 80;      // characters the longest line may take of the window's width
constexpr int kMaxScale = 4;            // the font's cells at most this many window pixels a side
constexpr Uint32 kPollMs = 20;          // ms between looks for a key while the card is held
constexpr GLfloat kTitleColour[3] = {1.0f, 0.8f, 0.3f};
constexpr GLfloat kTextColour[3] = {0.85f, 0.85f, 0.85f};

}  // namespace

const char *const CWarningCard::kLines[] = {
    "WARNING: PHOTOSENSITIVITY",
    "",
    "This show contains flashing lights, bright full-screen flashes and",
    "a fast-moving high-contrast checkerboard, which may trigger seizures",
    "in people with photosensitive epilepsy.",
    "",
    "Press g (now, or at any time) for the gentle mode, which keeps flashes",
    "and patterns within the broadcast limits; zorv --gentle starts in it.",
    "",
    "The show starts in a moment; any key starts it now.",
};
const int CWarningCard::kLineCount = static_cast<int>(sizeof kLines / sizeof kLines[0]);

CWarningCard::CWarningCard(const char *fontFolder)
{
    const std::string folder = CDataFolder::resolve(fontFolder);
    // A font that does not load is no error here; show() passes over it.
    for (int i = 0; i < kFonts; ++i)
        fonts[i].load((folder + "/" + kFontFiles[i]).c_str());
}

void CWarningCard::show(int width, int height)
{
    // Taken before drawing, so the time spent building the scenes counts towards the reading time
    // in hold().
    shownAt = SDL_GetTicks();
    // The largest font and whole-number scale whose longest line fits the window's width.
    const CBitmapFont *font = nullptr;
    int scale = 1;
    // Scale is tried before font. With cells 9 and 12 px wide, a 1280 px window fails at scale 2
    // (1440 and 1920 px) and takes the 12 px font at scale 1 (960 px).
    for (int s = kMaxScale; s >= 1 && !font; --s)
        for (int i = kFonts - 1; i >= 0 && !font; --i)
            if (fonts[i].isLoaded() && fonts[i].getCellWidth() * s * kColumnsWanted <= width) {
                font = &fonts[i];
                scale = s;
            }
    // Too narrow for any fit: the smallest loaded font at scale 1. With no font loaded the card is
    // plain black.
    for (int i = 0; i < kFonts && !font; ++i)
        if (fonts[i].isLoaded())
            font = &fonts[i];

    // glPushAttrib covers neither the current program nor the matrices, so these are saved
    // separately.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    if (CGLFeatures::frameBuffers())
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Units are window pixels with y running down from the top left corner, which the row
    // positions below rely on.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    // A scissor box left on would limit the clear to part of the window.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (font) {
        const GLenum off[] = {GL_DEPTH_TEST, GL_LIGHTING, GL_FOG, GL_CULL_FACE, GL_ALPHA_TEST,
                              GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_COLOR_MATERIAL};
        for (GLenum capability : off)
            glDisable(capability);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        int columns = 0;
        for (int i = 0; i < kLineCount; ++i)
            columns = std::max(columns, static_cast<int>(std::strlen(kLines[i])));
        const int cellWidth = font->getCellWidth() * scale, cellHeight = font->getCellHeight() * scale;
        // The block is centred. With 12x24 cells in 1280x720, 70 columns take 840 px and 10 rows
        // 240 px, so left is 220 and top 240. A block larger than the window starts at 0.
        const int left = std::max(0, (width - columns * cellWidth) / 2);
        const int top = std::max(0, (height - kLineCount * cellHeight) / 2);
        for (int i = 0; i < kLineCount; ++i) {
            glColor3fv(i == 0 ? kTitleColour : kTextColour);
            font->draw(kLines[i], left, top + i * cellHeight, scale);
        }
    }
    // The matrices are popped before the attributes, because glPopAttrib also restores the
    // caller's matrix mode.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
    glUseProgram(static_cast<GLuint>(program));
    SDL_GL_SwapBuffers();
    CFrameTarget::bindShowTarget();
}

bool CWarningCard::hold()
{
    SDL_Event event;
    for (;;) {
        // The queue is emptied before the time is checked, so a key pressed during a long build
        // still counts, even after kReadingMs.
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
                return false;
            if (event.type == SDL_KEYDOWN) {
                gentle = event.key.keysym.sym == SDLK_g;
                // Events behind this key stay queued for the main loop.
                return true;
            }
        }
        // If building took 3200 ms the card stays about 1800 ms more; after 6000 ms it ends at
        // once.
        if (SDL_GetTicks() - shownAt >= kReadingMs)
            return true;
        SDL_Delay(kPollMs);
    }
}
