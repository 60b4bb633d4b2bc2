#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input to every reader of the formats library: the four XML database readers (and
// the outlines, icons, dictionary and mail forms of what they read), and, when the input is a
// property list, the dictionary forms of papers, labels and older fold lines. Shared by the
// libFuzzer target and the corpus replay that runs in every build.
int lumoraFuzzFormats(const uint8_t *data, size_t size);
