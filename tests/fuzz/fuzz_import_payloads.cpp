// libFuzzer target: the import's drag payloads.
#include "ImportFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzImportPayloads(data, size);
}
