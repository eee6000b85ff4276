#pragma once

#include <string>
#include <vector>

#include "CImage.h"

class CLettering;

// One picture on the sheet and the name written under it.
struct SheetEntry
{
    std::string name;
    const CImage *image;
    bool hasAlpha;  // shown over a checkerboard so its transparency shows
};

// All entries side by side, each scaled to fit a square tile, named underneath in the given face.
CImage paintContactSheet(const std::vector<SheetEntry> &entries, const CLettering &labels);
