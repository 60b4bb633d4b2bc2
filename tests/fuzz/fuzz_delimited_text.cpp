// libFuzzer target: delimited text files in every encoding and delimiter.
#include "ImportFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzDelimitedText(data, size);
}
