#pragma once

#include <string>
#include <vector>

typedef struct FT_LibraryRec_ *FT_Library;
typedef struct FT_FaceRec_ *FT_Face;

// One RGB picture of many frames, each reduced to a tile in a grid with a label under it.
class CContactSheet
{
public:
    static constexpr int kReduction = 4;   // source px per tile px, each way
    static constexpr int kColumns = 6;

    // Room for count frames of frameWidth x frameHeight px, labelled in the font at fontPath (none: unlabelled).
    CContactSheet(int count, int frameWidth, int frameHeight, const char *fontPath);
    ~CContactSheet();
    CContactSheet(const CContactSheet &) = delete;
    CContactSheet &operator=(const CContactSheet &) = delete;

    // Reduces the top-down RGB frame into tile index and writes label under it.
    void place(int index, const unsigned char *rgb, const std::string &label);
    // Writes the sheet as PNG; false on failure.
    bool write(const std::string &path) const;

    int getWidth() const { return width; }    // px
    int getHeight() const { return height; }  // px

private:
    // Blends text (its baseline's left end at x, y px) onto the sheet in the label colour.
    void drawText(const std::string &text, int x, int y);

    int frameWidth, frameHeight;  // px of a source frame
    int tileWidth, tileHeight;    // px
    int width, height;            // px of the whole sheet
    std::vector<unsigned char> pixels;  // top-down RGB
    FT_Library library;
    FT_Face face;
};
