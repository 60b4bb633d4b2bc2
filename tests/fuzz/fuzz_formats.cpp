// libFuzzer target: the format databases' readers and the dictionary forms of papers and labels.
#include "FormatsFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzFormats(data, size);
}
