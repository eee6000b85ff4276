#include "Glow.h"

namespace {

constexpr float kWideFactor = 3.0f;  // the wide halo's radius, in tight radii
constexpr float kWideShare = 0.6f;   // the wide halo's light relative to the tight one

}  // namespace

void addGlowingLight(CImage &image, const CField &mask, const Colour &core, const Colour &glow, float radiusPx)
{
    CField tight = mask;
    tight.blur(radiusPx, false);
    CField wide = mask;
    wide.blur(radiusPx * kWideFactor, false);
    image.addLight(wide, {glow.r, glow.g, glow.b, glow.a * kWideShare});
    image.addLight(tight, glow);
    image.addLight(mask, core);
}
