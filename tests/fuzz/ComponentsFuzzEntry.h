#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input as the components another program left on the clipboard: reads it through the
// document layer's checked reader, draws what read, renders the PDF and picture forms that a
// paste would offer and writes the components again. Shared by the libFuzzer target and the
// corpus replay that runs in every build.
int lumoraFuzzComponents(const uint8_t *data, size_t size);
