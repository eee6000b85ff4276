#pragma once

#include "CImage.h"

struct ArtFonts;

// grid.png: bright glowing lines on black, one face of the room cube; the border lines meet across cube edges.
CImage paintGridTexture(const ArtFonts &);
