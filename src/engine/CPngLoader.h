#pragma once

#include "engine/TextureImage.h"

// Stateless PNG reader.
class CPngLoader
{
public:
    // Decodes path into a new image (caller deletes pixels and image); nullptr on any failure.
    TextureImage *load(const char *path) const;
};
