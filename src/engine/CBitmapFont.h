#pragma once

#include <GL/gl.h>

// A fixed-width bitmap font (an X11 PCF file, read through FreeType) for printable ASCII, held as one
// alpha texture and drawn pixel for pixel, or scaled by whole numbers, in window pixels.
class CBitmapFont
{
public:
    static constexpr int kFirstChar = 32;   // space
    static constexpr int kLastChar = 126;   // tilde
    static constexpr int kColumns = 16;     // glyph cells per row of the texture

    CBitmapFont() = default;
    ~CBitmapFont();
    CBitmapFont(const CBitmapFont &) = delete;
    CBitmapFont &operator=(const CBitmapFont &) = delete;

    // Reads the font at path into a texture (needs a GL context); false with one line on stderr naming the file.
    bool load(const char *path);
    bool isLoaded() const { return texture != 0; }
    int getCellWidth() const { return cellWidth; }    // px from one character to the next
    int getCellHeight() const { return cellHeight; }  // px from one line to the next

    // Draws text (other characters than printable ASCII as '?') with the top-left corner of its first cell at
    // (x, y), each cell scale x scale window pixels, under the current colour. The caller has set up a
    // projection in window pixels with y running down, GL_TEXTURE_2D and blending; the texture is left bound.
    void draw(const char *text, int x, int y, int scale) const;

private:
    GLuint texture = 0;
    int cellWidth = 0;      // px
    int cellHeight = 0;     // px
    int textureWidth = 0;   // px
    int textureHeight = 0;  // px
};
