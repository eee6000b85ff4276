/*
 * Reads a bitmap font through FreeType into one alpha texture and draws text from it as textured
 * quads. load measures the cell, renders the characters into a grid of equal cells and uploads it;
 * draw works out the same grid position from the character code, so the two must agree on first
 * character and column count. The texture name doubles as the loaded flag, and draw does nothing
 * while it is zero. FreeType is needed only during load, while load and draw both need a current
 * GL context.
 */
#include "engine/CBitmapFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <vector>

#include "engine/TextureSampling.h"

namespace {

constexpr int kGlyphs = CBitmapFont::kLastChar - CBitmapFont::kFirstChar + 1;
// Rounds up so that a part-filled last row gets its space: 95 characters in 16 columns need (95 +
// 15) / 16 = 6 rows.
constexpr int kRows = (kGlyphs + CBitmapFont::kColumns - 1) / CBitmapFont::kColumns;
constexpr unsigned char kInk = 255;  // alpha of a set pixel
constexpr int kFixedShift = 6;       // FreeType's 26.6 fixed point

// One glyph's bitmap (1 bit or 8 bits per pixel) into the atlas cell whose top-left texel is (left, top).
void blit(const FT_Bitmap &bitmap, int left, int top, int atlasWidth, int atlasHeight, std::vector<unsigned char> &atlas)
{
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // pitch is the byte step between rows and can be negative, hence the signed product.
        const unsigned char *line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            // One-bit rows keep the leftmost pixel in the top bit: column 10 is byte 1, shifted by
            // 5. Eight-bit pixels count as ink from 127 up, so the atlas holds only full or empty
            // texels.
            const bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (line[column / 8] >> (7 - column % 8)) & 1
                                                                      : line[column] >= kInk / 2;
            const int x = left + static_cast<int>(column), y = top + static_cast<int>(row);
            // A glyph's bearings can push it past the atlas edge; those pixels are dropped so that
            // no write leaves the vector.
            if (set && x >= 0 && y >= 0 && x < atlasWidth && y < atlasHeight)
                atlas[static_cast<size_t>(y) * atlasWidth + x] = kInk;
        }
    }
}

}  // namespace

CBitmapFont::~CBitmapFont()
{
    if (texture != 0)
        glDeleteTextures(1, &texture);
}

bool CBitmapFont::load(const char *path)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const bool started = FT_Init_FreeType(&library) == 0;
    // When FreeType itself did not start, this error code stands in, so the message below takes
    // its "cannot open" wording.
    const FT_Error error = started ? FT_New_Face(library, path, 0, &face) : FT_Err_Cannot_Open_Resource;
    const bool opened = error == 0;
    // face is read only after a successful open, because && stops at the first false. A font
    // without fixed sizes, such as a purely scalable one, is refused.
    const bool sized = opened && face->num_fixed_sizes > 0 &&
                       FT_Set_Pixel_Sizes(face, 0, face->available_sizes[0].height) == 0;
    if (!sized) {
        std::fprintf(stderr, "zorv: %s \"%s\"; the readout does without it\n",
                     error == FT_Err_Cannot_Open_Resource ? "cannot open the bitmap font" : "no readable bitmap font in",
                     path);
        // Only what was opened is released, the face before its library.
        if (opened)
            FT_Done_Face(face);
        if (started)
            FT_Done_FreeType(library);
        return false;
    }
    // Metrics come in 1/64 px: 832 >> 6 is 13.
    const int ascent = static_cast<int>(face->size->metrics.ascender >> kFixedShift);
    cellHeight = face->available_sizes[0].height;
    // The largest advance serves as cell width only when M fails to load or has no advance.
    cellWidth = static_cast<int>(face->size->metrics.max_advance >> kFixedShift);
    if (FT_Load_Char(face, 'M', FT_LOAD_DEFAULT) == 0 && face->glyph->advance.x > 0)
        cellWidth = static_cast<int>(face->glyph->advance.x >> kFixedShift);
    textureWidth = cellWidth * kColumns;
    textureHeight = cellHeight * kRows;
    std::vector<unsigned char> atlas(static_cast<size_t>(textureWidth) * textureHeight, 0);
    for (int c = kFirstChar; c <= kLastChar; ++c) {
        // A character that fails to load leaves its cell blank, as the atlas starts out as zeros.
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            continue;
        const int cell = c - kFirstChar;
        const int left = (cell % kColumns) * cellWidth + face->glyph->bitmap_left;
        // bitmap_top counts upward from the baseline, which lies ascent rows below the cell's top:
        // with ascent 11 and bitmap_top 9 the glyph starts 2 rows down.
        const int top = (cell / kColumns) * cellHeight + ascent - face->glyph->bitmap_top;
        blit(face->glyph->bitmap, left, top, textureWidth, textureHeight, atlas);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // Binding and unpack alignment are saved here and put back after the upload, so the caller's
    // GL state survives a load.
    GLint bound = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // A second load refills the same texture instead of making another.
    if (texture == 0)
        glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    TextureSampling::setBound(GL_NEAREST, GL_CLAMP_TO_EDGE);
    // The vector's rows follow each other without padding, which alignment 1 states whatever the
    // caller had set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, textureWidth, textureHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, atlas.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return true;
}

void CBitmapFont::draw(const char *text, int x, int y, int scale) const
{
    if (texture == 0)
        return;
    const int width = cellWidth * scale, height = cellHeight * scale;
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    // x advances in the loop header, so the continue for a space still moves one cell on.
    for (const char *at = text; *at; ++at, x += width) {
        // Through unsigned char, bytes from 128 up stay positive and turn into '?', one for each
        // byte of a UTF-8 character.
        int c = static_cast<unsigned char>(*at);
        if (c == ' ')
            continue;
        if (c < kFirstChar || c > kLastChar)
            c = '?';
        // 'A' is code 65 and so cell 33, which is column 1 of row 2.
        const int cell = c - kFirstChar;
        const float s0 = static_cast<float>((cell % kColumns) * cellWidth) / textureWidth;
        const float t0 = static_cast<float>((cell / kColumns) * cellHeight) / textureHeight;
        const float s1 = s0 + static_cast<float>(cellWidth) / textureWidth;
        const float t1 = t0 + static_cast<float>(cellHeight) / textureHeight;
        // The atlas's top row was uploaded first and lies at t = 0, so the smaller t goes with the
        // smaller y and text stands upright while y runs down.
        glTexCoord2f(s0, t0);
        glVertex2i(x, y);
        glTexCoord2f(s0, t1);
        glVertex2i(x, y + height);
        glTexCoord2f(s1, t1);
        glVertex2i(x + width, y + height);
        glTexCoord2f(s1, t0);
        glVertex2i(x + width, y);
    }
    glEnd();
}
