#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input to the delimited text reader: the first byte picks the encoding (every one
// the import offers) and the delimiter (detected, tab, comma, semicolon, none), the rest is the
// file; every record and field is read, the header is turned both ways, and the records are
// formatted as a data-file list.
int lumoraFuzzDelimitedText(const uint8_t *data, size_t size);
// Feeds one input as the import's drag payloads: the field-token list, a format text cut into
// tokens and written back, and the formatted-records text in the engine's coding.
int lumoraFuzzImportPayloads(const uint8_t *data, size_t size);
