#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one reply of the image search service to the web image search: the page's results and
// the items made from them. Shared by the libFuzzer target and the corpus replay of every build.
int lumoraFuzzImageSearchReplies(const uint8_t *data, size_t size);
