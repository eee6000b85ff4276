#include "scenes/HeightMapFile.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <string>

#include "engine/CDataFolder.h"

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

constexpr int kMaxSide = 16384;        // px; larger BMPs are refused before SDL allocates them
constexpr int kInfoHeaderOffset = 14;  // bytes: where the size of the info header is stored
constexpr int kCoreHeaderSize = 12;    // bytes: the old header with 16-bit width and height

// Little-endian integer of n bytes at p: unsigned for 2 bytes (as the old header's sides), signed for 4.
long readLittle(const unsigned char *p, int n)
{
    unsigned long v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return n == 2 ? static_cast<long>(v) : static_cast<int>(v);
}

// What the BMP header declares, read before SDL sees the file.
struct Header
{
    bool complete = false;  // the file is long enough to hold the header
    long width = 0, height = 0;  // px
    int bitsPerPixel = 0;
};

// Reads the header at the stream's position and leaves the stream where it was.
Header readHeader(SDL_RWops *stream)
{
    unsigned char bytes[30] = {};
    const int start = SDL_RWtell(stream);
    const int got = SDL_RWread(stream, bytes, 1, sizeof bytes);
    SDL_RWseek(stream, start, RW_SEEK_SET);
    Header header;
    if (got != static_cast<int>(sizeof bytes))
        return header;  // too short to say; SDL rejects it
    header.complete = true;
    const bool core = readLittle(bytes + kInfoHeaderOffset, 4) == kCoreHeaderSize;
    header.width = core ? readLittle(bytes + 18, 2) : readLittle(bytes + 18, 4);
    header.height = core ? readLittle(bytes + 20, 2) : readLittle(bytes + 22, 4);
    header.bitsPerPixel = static_cast<int>(core ? readLittle(bytes + 24, 2) : readLittle(bytes + 28, 2));
    return header;
}

// False when the header declares a width or height beyond kMaxSide.
bool sizeIsSane(const Header &header)
{
    return !header.complete || (header.width >= -kMaxSide && header.width <= kMaxSide &&
                                header.height >= -kMaxSide && header.height <= kMaxSide);
}

}  // namespace

bool read(const char *path, Field &field)
{
    flatten(field);
    const std::string file = CDataFolder::resolve(path);
    return readStream(SDL_RWFromFile(file.c_str(), "rb"), file.c_str(), field);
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
    const Header header = readHeader(stream);
    if (!sizeIsSane(header)) {
        SDL_RWclose(stream);
        std::fprintf(stderr, "error: \"%s\" is not a valid BMP image!\n", path);
        return false;
    }
    SDL_Surface *image = SDL_LoadBMP_RW(stream, 1);
    if (!image) {
        std::fprintf(stderr, "error: \"%s\" is not a valid BMP image!\n", path);
        return false;
    }
    // SDL widens 1- and 4-bit images to a byte per pixel, so only the header tells them from 8-bit ones.
    if (header.bitsPerPixel != 8 || image->format->BytesPerPixel != 1 || image->w < kSize || image->h < kSize) {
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
