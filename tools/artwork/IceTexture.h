#pragma once

#include "CImage.h"

struct ArtFonts;

// iceTex.png: pale cyan and white ice crackled into facets; tiles seamlessly, for sphere maps and the terrain.
// 512x512 at scale 1; each side times scale (px per classic px) at the others.
CImage paintIceTexture(const ArtFonts &, int scale);
