// libFuzzer target: a Labelflash drive's replies (INQUIRY, the label mode page, tables of contents).
#include "LabelFlashFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return lumoraFuzzLabelFlashReplies(data, size);
}
