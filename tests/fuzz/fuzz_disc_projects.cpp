// libFuzzer target: Brasero projects and iDVD project data.
#include "DiscVideoFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzDiscProjects(data, size);
}
