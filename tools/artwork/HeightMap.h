#pragma once

#include "CImage.h"

struct ArtFonts;

// heightMap.bmp: 256x256 grey terrain (0 lowest, 1 highest) with sharp ridges around a low, river-cut basin
// in the middle, where the landscape's camera flies.
// Heights, not a picture shown: the classic size only (scale is not read).
CImage paintHeightMap(const ArtFonts &, int scale);
