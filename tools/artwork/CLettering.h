#pragma once

#include <string>

#include "CField.h"

typedef struct FT_LibraryRec_ *FT_Library;
typedef struct FT_FaceRec_ *FT_Face;

// Sets text in one TrueType face as anti-aliased coverage.
class CLettering
{
public:
    // Box of a text's ink in px relative to its origin (left end of the baseline), y downwards.
    struct Ink
    {
        int left;
        int top;
        int right;
        int bottom;
        int width() const { return right - left; }
        int height() const { return bottom - top; }
    };

    // Opens the font file; isOpen() tells whether that worked.
    explicit CLettering(const std::string &fontPath);
    ~CLettering();
    CLettering(const CLettering &) = delete;
    CLettering &operator=(const CLettering &) = delete;

    bool isOpen() const { return face != nullptr; }
    // Ink box of text set with an em of emPx px; all zero for text without ink.
    Ink measure(const std::string &text, int emPx) const;
    // Raises target to value * coverage of text set at emPx with its origin at (originX, originY) px. With a scale
    // above 1 the text as set at emPx (its glyphs' places and hinted outlines) is drawn scale times as large: the
    // same lettering with scale px per px, origin and all.
    void draw(CField &target, const std::string &text, int emPx, int originX, int originY, float value = 1.0f,
              int scale = 1) const;
    // Raises target with text set at emPx so that its ink is centred on (centreX, centreY) px; scale as for draw.
    void drawCentred(CField &target, const std::string &text, int emPx, float centreX, float centreY,
                     float value = 1.0f, int scale = 1) const;
    // Largest em in px at which text's ink fits in widthPx by heightPx.
    int fitEm(const std::string &text, int widthPx, int heightPx) const;

private:
    FT_Library library;
    FT_Face face;
};
