// libFuzzer target: the iPhoto and Aperture library readers.
#include "PhotoLibraryFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzPhotoLibraries(data, size);
}
