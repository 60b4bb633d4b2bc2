#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input to the iPhoto and Aperture library readers as their library file: read by the
// tolerant reader into an iPhoto library (both modes) and by the platform's reader into an
// Aperture library, then every album, key, path and tree of each asked. Shared by the libFuzzer
// target and the corpus replay that runs in every build.
int lumoraFuzzPhotoLibraries(const uint8_t *data, size_t size);
