#pragma once

#include "CField.h"
#include "CImage.h"

// Adds glowing light to a picture: a wide and a tight halo of mask in glow colour, then mask itself in core colour.
// The colours' alpha scales their light; radiusPx is the tight halo's blur radius (the wide one is three times it).
void addGlowingLight(CImage &image, const CField &mask, const Colour &core, const Colour &glow, float radiusPx);
