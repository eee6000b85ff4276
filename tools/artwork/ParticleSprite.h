#pragma once

#include "CImage.h"

struct ArtFonts;

// particle2.png: a white, soft round glow whose alpha falls to exactly 0 well inside the square.
CImage paintParticleSprite(const ArtFonts &);
