#pragma once

#include <string>

#include "CImage.h"
#include "PixelLayout.h"

// Writes pictures as 8-bit PNG files; the same picture always gives the same bytes (no time stamp).
class CPngWriter
{
public:
    // Writes image to path in the given layout (not GreyBmp); false on any failure.
    bool write(const CImage &image, const std::string &path, PixelLayout layout) const;
};
