// libFuzzer target: the PNG reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "engine/CPngLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CPngLoader loader;
    if (TextureImage *image = loader.loadMemory(data, size, "fuzz.png")) {
        delete[] image->pixels;
        delete image;
    }
    return 0;
}
