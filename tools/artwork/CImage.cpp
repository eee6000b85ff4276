/*
 * Samples and blends colours on a row-major pixel array. paintOver sends each cell through
 * blendPixel, which keeps alpha straight, while addLight only sums into RGB and may push channels
 * past 1 until clamp is called. Masks must be at least as large as the picture, because cells are
 * read without a bounds check.
 */
#include "CImage.h"

#include <algorithm>

CImage::CImage(int width, int height, Colour fill)
    : width(width), height(height), pixels(static_cast<size_t>(width) * height, fill)
{
}

Colour CImage::sample(float x, float y) const
{
    x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(height - 1));
    // After clamping, x and y are not negative, so truncation equals floor. At the last column x1
    // equals x0: with width 4, x = 3.7 becomes 3 and blends column 3 with itself.
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const float fx = x - x0, fy = y - y0;
    return mix(mix(at(x0, y0), at(x1, y0), fx), mix(at(x0, y1), at(x1, y1), fx), fy);
}

void CImage::paintOver(const CField &mask, const Colour &colour)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            blendPixel(x, y, colour, mask.at(x, y));
}

void CImage::addLight(const CField &mask, const Colour &colour)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float m = mask.at(x, y) * colour.a;
            Colour &p = at(x, y);
            p.r += colour.r * m;
            p.g += colour.g * m;
            p.b += colour.b * m;
        }
}

void CImage::blendPixel(int x, int y, const Colour &colour, float coverage)
{
    const float sa = std::clamp(colour.a * coverage, 0.0f, 1.0f);
    if (sa <= 0.0f)
        return;
    Colour &d = at(x, y);
    const float outA = sa + d.a * (1.0f - sa);
    if (outA <= 0.0f) {
        d = {colour.r, colour.g, colour.b, 0.0f};
        return;
    }
    // The old colour counts by what still shows through. With sa and d.a both 0.5, keep is 0.25
    // and outA 0.75, so the new colour gets two thirds.
    const float keep = d.a * (1.0f - sa);
    d.r = (colour.r * sa + d.r * keep) / outA;
    d.g = (colour.g * sa + d.g * keep) / outA;
    d.b = (colour.b * sa + d.b * keep) / outA;
    d.a = outA;
}

void CImage::clamp()
{
    for (Colour &p : pixels) {
        p.r = std::clamp(p.r, 0.0f, 1.0f);
        p.g = std::clamp(p.g, 0.0f, 1.0f);
        p.b = std::clamp(p.b, 0.0f, 1.0f);
        p.a = std::clamp(p.a, 0.0f, 1.0f);
    }
}
