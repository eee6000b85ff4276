#pragma once

#include "CImage.h"

struct ArtFonts;

// Both painted at scale px per classic px.
// zorv_text.png: the title as a tall strip (202:615; 404x1230 at scale 1), its letters stacked on segment displays; black, added to the frame.
CImage paintTitleStrip(const ArtFonts &fonts, int scale);
// plenk.png: the group's logo, 1024x512 at scale 1, on pure black, added at full strength at the end of the show.
CImage paintLogo(const ArtFonts &fonts, int scale);
