#pragma once

class CClipBox;
class FTFont;

// Draws strings as extruded, lit 3D letters from the show's font.
class CTextRenderer
{
public:
    // Opens "data/digital.ttf"; a font that cannot be loaded makes draw a no-op (one line on stderr per process).
    CTextRenderer();
    ~CTextRenderer();

    // Draws text from (x + j, y + j - 2, -25) of the current modelview, j being 0 or 0.2 at random; grows
    // reach, where given, to hold every pixel the letters may cover.
    void draw(const char *text, float x, float y, CClipBox *reach = nullptr);

    // False when the font file could not be opened.
    bool hasFont() const { return font != nullptr; }

private:
    CTextRenderer(const CTextRenderer &) = delete;
    CTextRenderer &operator=(const CTextRenderer &) = delete;
    // Grows reach by the screen box of text drawn under the current transforms.
    void addReach(const char *text, CClipBox *reach) const;

    FTFont *font;  // owned; an extruded-outline font
};
