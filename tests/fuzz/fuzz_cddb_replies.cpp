// libFuzzer target: online CD database replies.
#include "DiscVideoFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzCddbReplies(data, size);
}
