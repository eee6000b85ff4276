// libFuzzer target: the height-map reader (SDL's BMP loader and the 8-bit check) on arbitrary bytes.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "scenes/HeightMapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static HeightMapFile::Field field;  // 768 KB, too large for the stack
    if (size > INT_MAX)
        return 0;
    HeightMapFile::readMemory(data, static_cast<int>(size), "fuzz.bmp", field);
    return 0;
}
