#pragma once

#include <string>
#include <vector>

#include "CImage.h"
#include "PixelLayout.h"

struct ArtFonts;

// Sizes of the variants for large render sizes, in px per classic px; each goes into the folder "hd<scale>".
constexpr int kHdScales[] = {2, 4};

// One file the tool makes: its name under the output folder, how it is stored, how it is painted (scale in px per
// classic px: 1 paints the classic file), and whether it has the variants of kHdScales.
struct Artwork
{
    std::string fileName;
    PixelLayout layout;
    CImage (*paint)(const ArtFonts &fonts, int scale);
    bool hasHdVariants;
};

// The folder, under the classic files' folder, of the variants at scale; empty for the classic size.
std::string variantFolder(int scale);

// Every file of the show's artwork, in the order the contact sheet shows them.
const std::vector<Artwork> &artworkCatalog();
