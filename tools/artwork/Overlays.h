#pragma once

#include "CImage.h"

struct ArtFonts;

// The layers laid over every frame of the show; each is 1024x512 at scale 1 (each side times scale, px per classic
// px, at the others) and mostly transparent.

// Top layer, drawn at full strength: a few specks, hairs and scratches.
CImage paintDirt(const ArtFonts &, int scale);
// Layer tinted green and shown at up to 0.2 alpha: light scratches, specks and faint stains.
CImage paintDirtGreen(const ArtFonts &, int scale);
// Layer tinted blue and shown at up to 0.2 alpha: long scratches and dust.
CImage paintDirtBlue(const ArtFonts &, int scale);
// Frame layer drawn at 0.6 alpha: a dark vignette and the rounded edge of a film gate.
CImage paintFrameVignette(const ArtFonts &, int scale);
// Grain layers drawn at 0.6 alpha, one per frame at a random offset: sparse dark and light dots.
CImage paintGrainDots1(const ArtFonts &, int scale);
CImage paintGrainDots2(const ArtFonts &, int scale);
CImage paintGrainDots3(const ArtFonts &, int scale);
