#pragma once

class FTFont;

// Draws strings as extruded, lit 3D letters from the show's font.
class CTextRenderer
{
public:
    // Opens "data/digital.ttf"; a font that cannot be loaded makes draw a no-op (one line on stderr per process).
    CTextRenderer();
    ~CTextRenderer();

    // Draws text from (x + j, y + j - 2, -25) of the current modelview, j being 0 or 0.2 at random.
    void draw(const char *text, float x, float y);

    // False when the font file could not be opened.
    bool hasFont() const { return font != nullptr; }

private:
    CTextRenderer(const CTextRenderer &) = delete;
    CTextRenderer &operator=(const CTextRenderer &) = delete;

    FTFont *font;  // owned; an extruded-outline font
};
