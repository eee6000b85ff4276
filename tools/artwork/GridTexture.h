#pragma once

#include "CImage.h"

struct ArtFonts;

// grid.png: bright glowing lines on black, one face of the room cube; the border lines meet across cube edges.
// 512x512 at scale 1; each side times scale (px per classic px) at the others.
CImage paintGridTexture(const ArtFonts &, int scale);
