#pragma once

#include "CImage.h"

struct ArtFonts;

// particle2.png: a white, soft round glow whose alpha falls to exactly 0 well inside the square.
// Painted at the classic size only (scale is not read): a glow this smooth loses nothing when magnified.
CImage paintParticleSprite(const ArtFonts &, int scale);
