#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input to the clip-art library's readers: a clip-art file with a mask (".hpi"), and
// a category index. Shared by the libFuzzer targets and the corpus replays of every build.
int lumoraFuzzClipArtFile(const uint8_t *data, size_t size);
int lumoraFuzzClipArtCategories(const uint8_t *data, size_t size);
