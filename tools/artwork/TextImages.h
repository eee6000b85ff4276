#pragma once

#include "CImage.h"

struct ArtFonts;

// The particle scene's full-frame words (1024x512 at scale 1, each side times scale at the others; transparent
// around white letters with a soft shadow).
CImage paintTextIf(const ArtFonts &fonts, int scale);
CImage paintTextCutAndPaste(const ArtFonts &fonts, int scale);
CImage paintTextVariables(const ArtFonts &fonts, int scale);
CImage paintTextAlgorithms(const ArtFonts &fonts, int scale);
CImage paintTextNoComments(const ArtFonts &fonts, int scale);
CImage paintTextLowFps(const ArtFonts &fonts, int scale);
CImage paintTextUglyCode(const ArtFonts &fonts, int scale);
CImage paintTextWeKnow(const ArtFonts &fonts, int scale);
