#include "ContactSheet.h"

#include <algorithm>
#include <cmath>

#include "CLettering.h"

namespace {

constexpr int kColumns = 6;
constexpr int kTilePx = 256;        // the largest side of a picture on the sheet
constexpr int kGapPx = 16;
constexpr int kLabelPx = 30;        // height of the name strip under a tile
constexpr int kLabelEm = 17;        // px
constexpr int kCheckerPx = 8;
constexpr Colour kBackground{0.10f, 0.10f, 0.11f, 1.0f};
constexpr Colour kCheckerDark{0.40f, 0.40f, 0.42f, 1.0f};
constexpr Colour kCheckerLight{0.55f, 0.55f, 0.57f, 1.0f};
constexpr Colour kLabel{0.85f, 0.85f, 0.85f, 1.0f};

// Colour of the source area under one pixel of the reduced picture: the average (premultiplied, then back),
// with alpha raised towards the area's strongest mark so specks and hairs stay visible when reduced.
Colour areaSample(const CImage &image, float x0, float y0, float scale)
{
    constexpr float kMarkShare = 0.7f;  // of the strongest alpha kept at least
    const int steps = std::max(1, static_cast<int>(std::ceil(scale)));
    float r = 0, g = 0, b = 0, a = 0, strongest = 0;
    for (int sy = 0; sy < steps; ++sy)
        for (int sx = 0; sx < steps; ++sx) {
            const Colour c = image.sample(x0 + (sx + 0.5f) * scale / steps - 0.5f, y0 + (sy + 0.5f) * scale / steps - 0.5f);
            r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
            strongest = std::max(strongest, c.a);
        }
    const float n = static_cast<float>(steps * steps);
    return a > 0 ? Colour{r / a, g / a, b / a, std::max(a / n, kMarkShare * strongest)} : Colour{0, 0, 0, 0};
}

// Draws one entry scaled into the tile whose top-left corner is (left, top).
void placeTile(CImage &sheet, const SheetEntry &entry, int left, int top)
{
    const CImage &image = *entry.image;
    const float scale = std::max(image.getWidth(), image.getHeight()) / static_cast<float>(kTilePx);
    const int w = static_cast<int>(image.getWidth() / scale), h = static_cast<int>(image.getHeight() / scale);
    const int ox = left + (kTilePx - w) / 2, oy = top + (kTilePx - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool light = ((x / kCheckerPx) + (y / kCheckerPx)) % 2 == 0;
            Colour &out = sheet.at(ox + x, oy + y);
            out = entry.hasAlpha ? (light ? kCheckerLight : kCheckerDark) : Colour{0, 0, 0, 1};
            const Colour c = areaSample(image, x * scale, y * scale, scale);
            sheet.blendPixel(ox + x, oy + y, {c.r, c.g, c.b, 1}, entry.hasAlpha ? c.a : 1.0f);
        }
}

}  // namespace

CImage paintContactSheet(const std::vector<SheetEntry> &entries, const CLettering &labels)
{
    const int rows = (static_cast<int>(entries.size()) + kColumns - 1) / kColumns;
    const int cellW = kTilePx + kGapPx, cellH = kTilePx + kLabelPx + kGapPx;
    CImage sheet(kGapPx + kColumns * cellW, kGapPx + rows * cellH, kBackground);
    CField text(sheet.getWidth(), sheet.getHeight());
    for (size_t i = 0; i < entries.size(); ++i) {
        const int left = kGapPx + static_cast<int>(i % kColumns) * cellW;
        const int top = kGapPx + static_cast<int>(i / kColumns) * cellH;
        placeTile(sheet, entries[i], left, top);
        labels.drawCentred(text, entries[i].name, kLabelEm, left + kTilePx / 2.0f, top + kTilePx + kLabelPx / 2.0f);
    }
    sheet.paintOver(text, kLabel);
    return sheet;
}
