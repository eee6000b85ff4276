#pragma once

#include <string>

#include "CField.h"

// Writes a field as an uncompressed 8-bit BMP with a 256-entry grey palette.
class CBmpWriter
{
public:
    // Values 0..1 become palette indices 0..255; the field's top row is the picture's top. False on failure.
    bool write(const CField &field, const std::string &path) const;
};
