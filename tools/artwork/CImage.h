#pragma once

#include <vector>

#include "CField.h"
#include "Colour.h"

// An RGBA picture with float channels and straight alpha, top row first.
class CImage
{
public:
    CImage(int width, int height, Colour fill = {0, 0, 0, 0});

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    Colour &at(int x, int y) { return pixels[y * width + x]; }
    const Colour &at(int x, int y) const { return pixels[y * width + x]; }
    // Bilinear colour at a fractional position in px, clamped to the edges.
    Colour sample(float x, float y) const;

    // Lays colour over the picture ("over" compositing) with coverage given per cell by mask.
    void paintOver(const CField &mask, const Colour &colour);
    // Adds colour * mask to the RGB channels (light), leaving alpha as it is.
    void addLight(const CField &mask, const Colour &colour);
    // Lays one colour over one pixel with the given coverage (0 to 1).
    void blendPixel(int x, int y, const Colour &colour, float coverage);
    // Clamps every channel to 0..1.
    void clamp();

private:
    int width;   // px
    int height;  // px
    std::vector<Colour> pixels;
};
