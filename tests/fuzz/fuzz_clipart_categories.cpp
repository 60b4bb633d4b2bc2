// libFuzzer target: the clip-art library's category indexes.
#include "ClipArtFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzClipArtCategories(data, size);
}
