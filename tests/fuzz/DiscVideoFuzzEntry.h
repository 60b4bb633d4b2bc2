#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input to the online CD database client's readers as a query reply and as a read
// reply (for a table of contents of three tracks), and writes nothing.
int lumoraFuzzCddbReplies(const uint8_t *data, size_t size);
// Feeds one input to the disc-project readers: as a Brasero project and as iDVD project data
// (both generations, the files it names).
int lumoraFuzzDiscProjects(const uint8_t *data, size_t size);
// Feeds one input to the video probe as a file of each accepted container's extension (the
// container is told by the data; the probe's size, packet and time limits bound the work).
int lumoraFuzzVideoProbe(const uint8_t *data, size_t size);
