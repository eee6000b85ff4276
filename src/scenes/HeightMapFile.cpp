#include "scenes/HeightMapFile.h"

#include <SDL/SDL.h>

#include <cstdio>

namespace HeightMapFile {

namespace {

// Resets every vertex of field to its place on flat ground.
void flatten(Field &field)
{
    for (int i = 0; i < kSize; ++i) {
        for (int j = 0; j < kSize; ++j) {
            field[i][j][0] = i * kSpacing;
            field[i][j][1] = 0.0f;
            field[i][j][2] = -j * kSpacing;
        }
    }
}

}  // namespace

bool read(const char *path, Field &field)
{
    flatten(field);
    return readStream(SDL_RWFromFile(path, "rb"), path, field);
}

bool readMemory(const void *data, int size, const char *name, Field &field)
{
    flatten(field);
    return readStream(SDL_RWFromConstMem(data, size), name, field);
}

bool readStream(SDL_RWops *stream, const char *path, Field &field)
{
    if (!stream) {
        std::fprintf(stderr, "error: couldn't open \"%s\"!\n", path);
        return false;
    }
    SDL_Surface *image = SDL_LoadBMP_RW(stream, 1);
    if (!image) {
        std::fprintf(stderr, "error: \"%s\" is not a valid BMP image!\n", path);
        return false;
    }
    if (image->format->BytesPerPixel != 1 || image->w < kSize || image->h < kSize) {
        std::fprintf(stderr, "error: \"%s\" is not an 8-bit height map of at least %dx%d pixels!\n", path,
                     kSize, kSize);
        SDL_FreeSurface(image);
        return false;
    }
    SDL_LockSurface(image);
    const unsigned char *pixels = static_cast<const unsigned char *>(image->pixels);
    for (int j = 0; j < kSize; ++j) {
        for (int i = 0; i < kSize; ++i)
            field[i][j][1] = pixels[j * image->pitch + i] / kHeightStore;
    }
    SDL_UnlockSurface(image);
    SDL_FreeSurface(image);
    return true;
}

}  // namespace HeightMapFile
