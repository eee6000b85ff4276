#pragma once

#include <string>

#include "CPlotImage.h"

typedef struct FT_LibraryRec_ *FT_Library;
typedef struct FT_FaceRec_ *FT_Face;

// A bitmap font (an X11 PCF file, read through FreeType) that writes labels onto a plot, pixel for pixel.
class CPlotFont
{
public:
    CPlotFont() = default;
    ~CPlotFont();
    CPlotFont(const CPlotFont &) = delete;
    CPlotFont &operator=(const CPlotFont &) = delete;

    // Opens the font at path in its first fixed size; false when it cannot be read.
    bool load(const std::string &path);
    int getHeight() const { return height; }  // px from one line to the next
    // px that text takes across.
    int width(const std::string &text) const;
    // Writes text with the top-left corner of its line at x, y.
    void write(CPlotImage &image, int x, int y, const std::string &text, CPlotImage::Colour c) const;

private:
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int height = 0;  // px
    int ascent = 0;  // px from the line's top to its baseline
};
