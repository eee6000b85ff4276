#pragma once

#include "CImage.h"

struct ArtFonts;

// The program's icon for desktop menus: the title's first letter lit on a segment display inside a dark rounded
// square, sizePx by sizePx, transparent around the square.
CImage paintAppIcon(const ArtFonts &fonts, int sizePx);
