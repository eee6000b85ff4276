#pragma once

struct SDL_RWops;

// The landscape's terrain read from an 8-bit BMP; needs no GL context, only SDL's BMP loader.
namespace HeightMapFile {

constexpr int kSize = 256;            // vertices per side of the terrain
constexpr float kSpacing = 4.0f;      // world units between terrain vertices
constexpr float kHeightStore = 5.0f;  // height-map byte / this = stored height, world units

// Vertex (4i, h/5, -4j) of column i and row j; h the height-map byte.
using Field = float[kSize][kSize][3];

// Fills field from the top-left 256x256 pixels of an 8-bit BMP; false (one line on stderr)
// and a flat field when the file is missing, not an 8-bit BMP or smaller than 256x256.
bool read(const char *path, Field &field);

// As read, from size bytes in memory; name stands for the path in the messages.
bool readMemory(const void *data, int size, const char *name, Field &field);

// As read, from a stream that it closes (null: the file could not be opened); field must be flat already.
bool readStream(SDL_RWops *stream, const char *path, Field &field);

}  // namespace HeightMapFile
