// libFuzzer target: printer driver descriptions (PPD) read for their disc trays.
#include "PpdFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzPpdFiles(data, size);
}
