// libFuzzer target: projects read through the document reader, drawn and written again.
#include "ProjectFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzProject(data, size);
}
