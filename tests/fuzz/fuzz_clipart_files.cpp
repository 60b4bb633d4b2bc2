// libFuzzer target: clip-art files with masks (".hpi").
#include "ClipArtFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzClipArtFile(data, size);
}
