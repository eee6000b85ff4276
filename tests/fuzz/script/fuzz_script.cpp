// libFuzzer target: the script reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "demo/ScriptReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ScriptReader::parse(reinterpret_cast<const char *>(data), size, "fuzz.xml");
    return 0;
}
