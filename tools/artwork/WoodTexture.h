#pragma once

#include "CImage.h"

struct ArtFonts;

// woodTex.png: warm wood grain running across the image; tiles seamlessly both ways.
CImage paintWoodTexture(const ArtFonts &);
