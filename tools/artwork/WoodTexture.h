#pragma once

#include "CImage.h"

struct ArtFonts;

// woodTex.png: warm wood grain running across the image; tiles seamlessly both ways.
// 256x256 at scale 1; each side times scale (px per classic px) at the others.
CImage paintWoodTexture(const ArtFonts &, int scale);
