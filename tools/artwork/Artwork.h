#pragma once

#include <string>
#include <vector>

#include "CImage.h"
#include "PixelLayout.h"

struct ArtFonts;

// One file the tool makes: its name under the output folder, how it is stored, and how it is painted.
struct Artwork
{
    std::string fileName;
    PixelLayout layout;
    CImage (*paint)(const ArtFonts &fonts);
};

// Every file of the show's artwork, in the order the contact sheet shows them.
const std::vector<Artwork> &artworkCatalog();
