// libFuzzer target: clip-art keyword index pairs (index and property file) opened and searched.
#include "ClipArtFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzClipArtIndexPair(data, size);
}
