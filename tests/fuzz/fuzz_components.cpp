// libFuzzer target: component data from the clipboard.
#include "ComponentsFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzComponents(data, size);
}
