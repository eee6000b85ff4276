#pragma once

#include "CImage.h"

struct ArtFonts;

// Both 512x256 at scale 1; each side times scale (px per classic px) at the others.
// pilar.png: the tunnel wall, wrapped once around a cylinder (s) and once along a 100-unit segment (t):
// steel pillars with lit slots between them and ring bands where segments meet; opaque.
CImage paintPillarTexture(const ArtFonts &, int scale);
// pilaroverlay.png: the bands laid just inside the wall on each beat; white (the show tints it), mostly transparent.
CImage paintPillarOverlay(const ArtFonts &, int scale);
