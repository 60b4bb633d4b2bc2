#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input to Photoquill as a Shotwell library database: the bytes become a database
// file, which is read, converted into the group tree's dictionary and serialized as a property
// list. Damaged files must end as a reported failure, never a crash or a hang. Shared by the
// libFuzzer target and the corpus replay that runs in every build.
int lumoraFuzzPhotoquill(const uint8_t *data, size_t size);
