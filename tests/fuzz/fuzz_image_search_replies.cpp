// libFuzzer target: the image search service's replies.
#include "WebSearchFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzImageSearchReplies(data, size);
}
