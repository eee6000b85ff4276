#pragma once

#include <vector>

// A grid of floats, top row first: coverage masks, noise, heights. Values are unitless, usually 0 to 1.
class CField
{
public:
    CField(int width, int height, float fill = 0.0f);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    float &at(int x, int y) { return values[index(x, y)]; }
    float at(int x, int y) const { return values[index(x, y)]; }
    // Value at (x, y) with coordinates wrapped around the edges.
    float wrapped(int x, int y) const;
    // Bilinear value at a fractional position in px, clamped to the edges.
    float sample(float x, float y) const;

    // Raises each cell to at least value * other's cell, other placed with its top-left at (x, y).
    void stampMax(const CField &other, int x, int y, float value = 1.0f);
    // Gaussian-like blur (three box passes) of the given radius in px; wrap makes it tileable.
    void blur(float radius, bool wrap);
    // Scales linearly so the smallest value becomes low and the largest high.
    void normalize(float low, float high);
    float minimum() const;
    float maximum() const;

private:
    int index(int x, int y) const { return y * width + x; }
    // One box pass of half-width radius px along rows (horizontal) or columns.
    void boxPass(int radius, bool horizontal, bool wrap);

    int width;   // px
    int height;  // px
    std::vector<float> values;
};
