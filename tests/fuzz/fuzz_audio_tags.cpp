// libFuzzer target: audio files read for their tags and lyrics.
#include "MusicFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzAudioTags(data, size);
}
