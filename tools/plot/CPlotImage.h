#pragma once

#include <string>
#include <vector>

// An RGB canvas with the few primitives a level plot needs, saved as PNG.
class CPlotImage
{
public:
    struct Colour {
        unsigned char r, g, b;
    };

    CPlotImage(int width, int height, Colour background);

    void pixel(int x, int y, Colour c);
    // Vertical run from y0 to y1 inclusive, either order.
    void column(int x, int y0, int y1, Colour c);
    void row(int x0, int x1, int y, Colour c);
    // Decimal digits in a 3x5 pixel font, scaled by scale, top-left at x, y.
    void number(int x, int y, int value, int scale, Colour c);
    // Writes an 8-bit RGB PNG; false when the file cannot be written.
    bool save(const std::string &path) const;

private:
    int width;   // px
    int height;  // px
    std::vector<unsigned char> rgb;
};
