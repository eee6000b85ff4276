#pragma once

#include "CImage.h"

struct ArtFonts;

// zorv_text.png: the title as a tall strip (202:615), its letters stacked on segment displays; black, added to the frame.
CImage paintTitleStrip(const ArtFonts &fonts);
// plenk.png: the group's logo, 1024x512 on pure black, added at full strength at the end of the show.
CImage paintLogo(const ArtFonts &fonts);
