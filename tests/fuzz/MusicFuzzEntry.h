#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input as a music library's XML file: read element by element, split into audio and
// video playlists and their tree.
int lumoraFuzzMusicLibrary(const uint8_t *data, size_t size);
// Feeds one input as an audio file: its tag record with pictures, and its lyrics.
int lumoraFuzzAudioTags(const uint8_t *data, size_t size);
