// libFuzzer target: the values the LightScribe host library reports through its callbacks.
#include "LightScribeFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzLightScribeCallbacks(data, size);
}
