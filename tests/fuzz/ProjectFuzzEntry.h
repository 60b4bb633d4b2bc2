#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input through the property-list reader and, when it gives a dictionary, reads it as
// a project (every design element, page and component), draws every page and writes the project
// again. An input that is a stored text ("LTXS") goes straight to the text decoder. Shared by the libFuzzer target and the corpus replay that runs in every build.
int lumoraFuzzProject(const uint8_t *data, size_t size);
