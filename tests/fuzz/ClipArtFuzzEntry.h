#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input to the clip-art library's readers: a clip-art file with a mask (".hpi"), and
// a category index. Shared by the libFuzzer targets and the corpus replays of every build.
int lumoraFuzzClipArtFile(const uint8_t *data, size_t size);
int lumoraFuzzClipArtCategories(const uint8_t *data, size_t size);
// A keyword index pair: four bytes (little-endian) giving the index's length, the index, then
// its property file. Opened and searched as the clip-art pane does (the search helper over
// swish-e's library): whatever the pair holds, the caller gets an answer and goes on.
int lumoraFuzzClipArtIndexPair(const uint8_t *data, size_t size);
