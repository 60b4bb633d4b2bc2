#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>

// A raster about to be written whole (decoded into, filled, drawn over), its memory faulted in by
// one call. Fresh memory written page by page costs each page a fault of its own: for a picture
// of a few hundred kilobytes, longer than writing it (above all in a virtual machine, where one
// call populates the pages about ten times faster). Small rasters are made as usual. Null when
// the size or format is invalid or there is no memory for it.
QImage populatedImage(const QSize &pixels, QImage::Format format);

// The same for any block about to be written whole (a buffer just reserved): the whole pages
// within [data, data + bytes) are faulted in by one call. Blocks under 64 KB, and blocks whose
// first and last pages are there already (memory the heap hands out again), are left alone.
// Advice only.
void populateMemory(void *data, std::size_t bytes);
