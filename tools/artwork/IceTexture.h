#pragma once

#include "CImage.h"

struct ArtFonts;

// iceTex.png: pale cyan and white ice crackled into facets; tiles seamlessly, for sphere maps and the terrain.
CImage paintIceTexture(const ArtFonts &);
