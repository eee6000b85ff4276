#include "Overlays.h"

#include <algorithm>
#include <cmath>

#include "CNoise.h"
#include "CRandom.h"
#include "Paint.h"

namespace {

// Every mark is placed, sized and softened in classic px, so a variant at scale px per classic px holds the same
// marks over the same share of the picture, each drawn with scale times the pixels.
constexpr int kFrameWidth = 1024;   // px at the classic size
constexpr int kFrameHeight = 512;   // px at the classic size
constexpr float kTurn = 6.2831853f;
constexpr Colour kDarkDirt{0.03f, 0.03f, 0.03f, 1.0f};
constexpr Colour kLightDirt{0.92f, 0.92f, 0.92f, 1.0f};

// What one dirt layer holds; counts are items per layer, alphas are the mask values 0..1.
struct DirtRecipe
{
    unsigned seed;
    int darkSpecks;
    int lightSpecks;
    float speckRadiusMax;  // px
    float speckAlphaMin;
    float speckAlphaMax;
    int hairs;
    float hairAlpha;
    int scratches;
    float scratchAlpha;
    float scratchLengthMin;  // fraction of the frame's height
    int stains;              // soft light blotches
    float stainAlpha;
};

// A disc given in classic px (centre, radius and rim softness) painted at scale px per classic px.
void paintScaledDisc(CField &mask, Point centre, float radius, float value, float softness, int scale)
{
    paintDisc(mask, {centre.x * scale, centre.y * scale}, radius * scale, value, softness * scale);
}

// An irregular speck: a disc with a few smaller satellites so it does not read as a perfect dot.
void paintSpeck(CField &mask, CRandom &random, Point centre, float radius, float alpha, int scale)
{
    constexpr float kSoftnessPx = 1.0f;
    paintScaledDisc(mask, centre, radius, alpha, kSoftnessPx, scale);
    const int satellites = random.below(3);
    for (int i = 0; i < satellites; ++i) {
        const float angle = random.uniform(0.0f, kTurn);
        const float distance = radius * random.uniform(0.5f, 1.1f);
        paintScaledDisc(mask, {centre.x + std::cos(angle) * distance, centre.y + std::sin(angle) * distance},
                        radius * random.uniform(0.3f, 0.7f), alpha * random.uniform(0.6f, 1.0f), kSoftnessPx, scale);
    }
}

// A hair: a thin curve whose heading drifts gently (never into loops), 40 to 160 px long.
void paintHair(CField &mask, CRandom &random, float alpha, int scale)
{
    constexpr float kStep = 1.5f;      // px per point
    constexpr float kMaxBend = 0.02f;  // radians per step
    Point p{random.uniform(0.0f, kFrameWidth), random.uniform(0.0f, kFrameHeight)};
    float heading = random.uniform(0.0f, kTurn);
    float bend = random.uniform(-kMaxBend, kMaxBend);
    const int steps = static_cast<int>(random.uniform(40.0f, 160.0f) / kStep);
    std::vector<Point> points{p};
    for (int i = 0; i < steps; ++i) {
        bend += random.uniform(-0.004f, 0.004f);
        bend = std::clamp(bend, -kMaxBend, kMaxBend);
        heading += bend;
        p = {p.x + std::cos(heading) * kStep, p.y + std::sin(heading) * kStep};
        points.push_back(p);
    }
    for (Point &point : points)
        point = {point.x * scale, point.y * scale};
    paintStroke(mask, points, random.uniform(0.7f, 1.1f) * scale, alpha);
}

// A scratch: a near-vertical line along the film's run, wobbling slightly and fading in and out.
void paintScratch(CField &mask, CRandom &random, float alpha, float lengthMin, int scale)
{
    const float x = random.uniform(20.0f, kFrameWidth - 20.0f);
    const float length = kFrameHeight * random.uniform(lengthMin, 1.0f);
    const float top = random.uniform(0.0f, kFrameHeight - length);
    const float wobble = random.uniform(0.5f, 3.0f);     // px
    const float wavelength = random.uniform(80.0f, 300.0f);  // px
    const float phase = random.uniform(0.0f, kTurn);
    const float width = random.uniform(0.6f, 1.3f);
    constexpr int kSegment = 8;  // px per piece; each piece gets its own strength
    for (float y = top; y < top + length; y += kSegment) {
        const float along = (y - top) / length;
        const float strength = alpha * std::sin(along * kTurn / 2) * random.uniform(0.6f, 1.0f);
        const float x0 = x + wobble * std::sin(y / wavelength * kTurn + phase);
        const float x1 = x + wobble * std::sin((y + kSegment) / wavelength * kTurn + phase);
        paintStroke(mask, {{x0 * scale, y * scale}, {x1 * scale, (y + kSegment) * scale}}, width * scale, strength);
    }
}

// A stain: a soft blotch with a ragged rim.
void paintStain(CField &mask, CRandom &random, const CNoise &noise, float alpha, int scale)
{
    const Point centre{random.uniform(0.0f, kFrameWidth), random.uniform(0.0f, kFrameHeight)};
    const float radius = random.uniform(6.0f, 22.0f);
    const float offset = random.uniform(0.0f, 100.0f);
    const int reach = static_cast<int>(radius * 1.6f);
    // Centred on the middle of the classic pixel the centre falls in; offsets are in classic px.
    const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
    for (int py = (cy - reach) * scale; py < (cy + reach + 1) * scale; ++py)
        for (int px = (cx - reach) * scale; px < (cx + reach + 1) * scale; ++px) {
            if (px < 0 || py < 0 || px >= mask.getWidth() || py >= mask.getHeight())
                continue;
            const float x = pixelCentre(px, scale) - 0.5f - cx, y = pixelCentre(py, scale) - 0.5f - cy;
            const float ragged = 1.0f + 0.35f * noise.at(offset + x / 6.0f, offset + y / 6.0f);
            const float d = std::sqrt(x * x + y * y) / (radius * ragged);
            const float value = alpha * (1.0f - smoothstep(0.3f, 1.0f, d));
            float &cell = mask.at(px, py);
            cell = std::max(cell, value);
        }
}

// A transparent frame holding the recipe's marks: dark ones and light ones.
CImage paintDirtLayer(const DirtRecipe &recipe, int scale)
{
    CRandom random(recipe.seed);
    const CNoise noise(recipe.seed, 64);
    const int width = kFrameWidth * scale, height = kFrameHeight * scale;  // px
    CField dark(width, height), light(width, height);
    for (int i = 0; i < recipe.stains; ++i)
        paintStain(light, random, noise, recipe.stainAlpha, scale);
    for (int i = 0; i < recipe.scratches; ++i)
        paintScratch(light, random, recipe.scratchAlpha, recipe.scratchLengthMin, scale);
    for (int i = 0; i < recipe.darkSpecks; ++i)
        paintSpeck(dark, random, {random.uniform(0.0f, kFrameWidth), random.uniform(0.0f, kFrameHeight)},
                   random.uniform(0.5f, recipe.speckRadiusMax),
                   random.uniform(recipe.speckAlphaMin, recipe.speckAlphaMax), scale);
    for (int i = 0; i < recipe.lightSpecks; ++i)
        paintSpeck(light, random, {random.uniform(0.0f, kFrameWidth), random.uniform(0.0f, kFrameHeight)},
                   random.uniform(0.5f, recipe.speckRadiusMax * 0.7f),
                   random.uniform(recipe.speckAlphaMin, recipe.speckAlphaMax), scale);
    for (int i = 0; i < recipe.hairs; ++i)
        paintHair(dark, random, recipe.hairAlpha, scale);

    CImage image(width, height, {kLightDirt.r, kLightDirt.g, kLightDirt.b, 0.0f});
    image.paintOver(light, kLightDirt);
    image.paintOver(dark, kDarkDirt);
    return image;
}

// A transparent frame scattered with small dark and light grain dots.
// The dots stay the classic size's soft grain at every scale: finer dots would be a finer noise.
CImage paintGrain(unsigned seed, int scale)
{
    constexpr int kDots = 1600;
    constexpr int kSoftDots = 30;
    constexpr float kDarkShare = 0.65f;  // light dots turn yellow under the layer's tint; keep them the fewer
    constexpr float kDotSoftnessPx = 1.0f;
    constexpr float kSoftDotSoftnessPx = 2.5f;
    CRandom random(seed);
    const int width = kFrameWidth * scale, height = kFrameHeight * scale;  // px
    CField dark(width, height), light(width, height);
    for (int i = 0; i < kDots; ++i) {
        CField &mask = random.chance(kDarkShare) ? dark : light;
        paintScaledDisc(mask, {random.uniform(0.0f, kFrameWidth), random.uniform(0.0f, kFrameHeight)},
                        random.uniform(0.35f, 1.1f), random.uniform(0.2f, 0.6f), kDotSoftnessPx, scale);
    }
    for (int i = 0; i < kSoftDots; ++i) {
        CField &mask = random.chance(kDarkShare) ? dark : light;
        paintScaledDisc(mask, {random.uniform(0.0f, kFrameWidth), random.uniform(0.0f, kFrameHeight)},
                        random.uniform(1.5f, 3.0f), random.uniform(0.15f, 0.3f), kSoftDotSoftnessPx, scale);
    }
    CImage image(width, height, {kLightDirt.r, kLightDirt.g, kLightDirt.b, 0.0f});
    image.paintOver(light, kLightDirt);
    image.paintOver(dark, kDarkDirt);
    return image;
}

}  // namespace

CImage paintDirt(const ArtFonts &, int scale)
{
    // Static over every frame at full strength: only a sprinkling.
    DirtRecipe recipe{};
    recipe.seed = 101;
    recipe.darkSpecks = 26, recipe.lightSpecks = 7;
    recipe.speckRadiusMax = 2.2f, recipe.speckAlphaMin = 0.25f, recipe.speckAlphaMax = 0.55f;
    recipe.hairs = 2, recipe.hairAlpha = 0.35f;
    recipe.scratches = 2, recipe.scratchAlpha = 0.14f, recipe.scratchLengthMin = 0.2f;
    return paintDirtLayer(recipe, scale);
}

CImage paintDirtGreen(const ArtFonts &, int scale)
{
    // Shown at 0.2 at most: marks can be strong here.
    DirtRecipe recipe{};
    recipe.seed = 202;
    recipe.darkSpecks = 60, recipe.lightSpecks = 90;
    recipe.speckRadiusMax = 3.5f, recipe.speckAlphaMin = 0.5f, recipe.speckAlphaMax = 1.0f;
    recipe.hairs = 3, recipe.hairAlpha = 0.8f;
    recipe.scratches = 3, recipe.scratchAlpha = 0.6f, recipe.scratchLengthMin = 0.4f;
    recipe.stains = 8, recipe.stainAlpha = 0.45f;
    return paintDirtLayer(recipe, scale);
}

CImage paintDirtBlue(const ArtFonts &, int scale)
{
    DirtRecipe recipe{};
    recipe.seed = 303;
    recipe.darkSpecks = 40, recipe.lightSpecks = 140;
    recipe.speckRadiusMax = 2.5f, recipe.speckAlphaMin = 0.4f, recipe.speckAlphaMax = 0.9f;
    recipe.hairs = 2, recipe.hairAlpha = 0.8f;
    recipe.scratches = 5, recipe.scratchAlpha = 0.7f, recipe.scratchLengthMin = 0.5f;
    recipe.stains = 3, recipe.stainAlpha = 0.35f;
    return paintDirtLayer(recipe, scale);
}

CImage paintFrameVignette(const ArtFonts &, int scale)
{
    constexpr float kVignetteAlpha = 0.7f;     // at the far corners
    constexpr float kVignetteStart = 0.72f;    // elliptical radius, 1 = the edge midpoints; the middle stays clear
    constexpr float kVignetteEnd = 1.45f;
    constexpr float kGateCorner = 30.0f;       // px radius of the gate's rounded corners
    constexpr float kGateSoftness = 7.0f;      // px over which the gate's edge fades in
    constexpr float kGateRagged = 1.5f;        // px of irregularity along the gate's edge
    const CNoise noise(404, 256);
    CImage image(kFrameWidth * scale, kFrameHeight * scale, {0, 0, 0, 0});
    const float halfW = kFrameWidth / 2.0f, halfH = kFrameHeight / 2.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            // Classic px from the middle; the rim's noise is read at the classic pixel's corner.
            const float px = pixelCentre(x, scale) - halfW, py = pixelCentre(y, scale) - halfH;
            const float nx = pixelCentre(x, scale) - 0.5f, ny = pixelCentre(y, scale) - 0.5f;
            const float d = std::hypot(px / halfW, py / halfH);
            const float vignette = kVignetteAlpha * smoothstep(kVignetteStart, kVignetteEnd, d);
            // Signed distance inside a rounded rectangle inset by the corner radius.
            const float qx = std::fabs(px) - (halfW - kGateCorner), qy = std::fabs(py) - (halfH - kGateCorner);
            const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
            const float inside = kGateCorner - outside + kGateRagged * noise.at(nx / 16.0f, ny / 16.0f);
            const float gate = 1.0f - smoothstep(0.0f, kGateSoftness, inside);
            image.at(x, y).a = std::max(vignette, gate);
        }
    return image;
}

CImage paintGrainDots1(const ArtFonts &, int scale)
{
    return paintGrain(511, scale);
}

CImage paintGrainDots2(const ArtFonts &, int scale)
{
    return paintGrain(522, scale);
}

CImage paintGrainDots3(const ArtFonts &, int scale)
{
    return paintGrain(533, scale);
}
