#pragma once

#include <cstddef>
#include <cstdio>

#include "engine/TextureImage.h"

// Stateless PNG reader.
class CPngLoader
{
public:
    // Decodes path into a new image (caller deletes pixels and image); nullptr on any failure.
    TextureImage *load(const char *path) const;
    // As load, but silent: a failure prints nothing (the caller reads the file again to report it).
    TextureImage *loadQuietly(const char *path) const;
    // Decodes size bytes as load decodes a file; name stands for the path in the messages.
    TextureImage *loadMemory(const unsigned char *data, size_t size, const char *name) const;

private:
    // Decodes from file, which it closes; path labels the messages, printed only when report.
    TextureImage *decode(FILE *file, const char *path, bool report = true) const;
};
