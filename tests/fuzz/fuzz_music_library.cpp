// libFuzzer target: music library XML files.
#include "MusicFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzMusicLibrary(data, size);
}
