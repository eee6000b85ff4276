#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

class CPngLoader;

// Cache of PNG files uploaded as textures, keyed by path; each file is decoded once.
class CTextureManager
{
public:
    CTextureManager();

    // Texture name of the PNG at path, loading it on first request; 0 on failure (not cached).
    GLuint load(const char *path);
    // A new all-zero RGBA texture of width x height px; not cached, stays bound.
    GLuint createBlankTexture(int width, int height);

private:
    struct Entry
    {
        GLuint texture;
        std::string path;  // own copy: the caller's string may not outlive the cache
    };

    CPngLoader *loader;          // owned
    std::vector<Entry> entries;  // grows as needed, in load order
};
