#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input as the answer of a Labelflash drive to every command that reads data
// (INQUIRY, MODE SENSE of the label page, READ TOC, GET CONFIGURATION), then computes a print's
// geometry and first and last spiral turns from the page it gave. Shared by the libFuzzer target
// and the corpus replay that runs in every build.
int lumoraFuzzLabelFlashReplies(const uint8_t *data, size_t size);
