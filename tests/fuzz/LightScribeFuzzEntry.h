#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input as the values the LightScribe host library reports through its callbacks
// (prepare and label progress, time estimates, result codes, clock readings) into the progress
// bars, the remaining-time texts of both disc printers and the messages. Shared by the libFuzzer
// target and the corpus replay that runs in every build.
int lumoraFuzzLightScribeCallbacks(const uint8_t *data, size_t size);
