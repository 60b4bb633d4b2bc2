// libFuzzer target: Photoquill reading damaged Shotwell library databases.
#include "PhotoquillFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzPhotoquill(data, size);
}
