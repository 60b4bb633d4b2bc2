// libFuzzer target: video files read by the video probe.
#include "DiscVideoFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzVideoProbe(data, size);
}
