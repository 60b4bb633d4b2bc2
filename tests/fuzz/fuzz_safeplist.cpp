// libFuzzer target: the tolerant property-list reader of the library readers.
#include "SafePlistFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzSafePlist(data, size);
}
