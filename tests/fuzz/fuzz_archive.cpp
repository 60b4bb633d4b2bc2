// libFuzzer target: property-list reader and archive value readers.
#include "ArchiveFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzArchive(data, size);
}
