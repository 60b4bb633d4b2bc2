#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input to the tolerant property-list reader of the library readers (iPhoto's
// "AlbumData.xml"). Shared by the libFuzzer target and the corpus replay that runs in every build.
int lumoraFuzzSafePlist(const uint8_t *data, size_t size);
