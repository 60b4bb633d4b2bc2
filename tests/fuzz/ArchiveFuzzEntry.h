#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input through the property-list reader and, when it gives a dictionary, through
// every value reader of the document archive, sub-archives and array elements included.
// Shared by the libFuzzer target and the corpus replay that runs in every build.
int lumoraFuzzArchive(const uint8_t *data, size_t size);

// Makes the offscreen GUI application the readers need when the process has no application yet.
void lumoraFuzzEnsureGuiApplication();
