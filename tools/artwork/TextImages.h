#pragma once

#include "CImage.h"

struct ArtFonts;

// The particle scene's full-frame words (1024x512, transparent around white letters with a soft shadow).
CImage paintTextIf(const ArtFonts &fonts);
CImage paintTextCutAndPaste(const ArtFonts &fonts);
CImage paintTextVariables(const ArtFonts &fonts);
CImage paintTextAlgorithms(const ArtFonts &fonts);
CImage paintTextNoComments(const ArtFonts &fonts);
CImage paintTextLowFps(const ArtFonts &fonts);
CImage paintTextUglyCode(const ArtFonts &fonts);
CImage paintTextWeKnow(const ArtFonts &fonts);
