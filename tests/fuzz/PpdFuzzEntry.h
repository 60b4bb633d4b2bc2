#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a printer driver's description (PPD) the way the disc-tray printers are
// found: the model, input slots, media types and page sizes with their dimensions, then the
// tray slot and medium and the tray paper it names. Shared by the libFuzzer target and the
// corpus replay that runs in every build.
int lumoraFuzzPpdFiles(const uint8_t *data, size_t size);
