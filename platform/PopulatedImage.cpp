#include "platform/PopulatedImage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void populateMemory(void *data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    // Below this the allocation comes from the heap, its pages mostly touched already.
    constexpr std::size_t kSmallest = std::size_t(64) * 1024;
    if (!data || bytes < kSmallest)
        return;
    static const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = uintptr_t(data);
    const uintptr_t begin = (start + page - 1) & ~(page - 1), end = (start + uintptr_t(bytes)) & ~(page - 1);
    if (page == 0 || end <= begin)
        return;
    // Memory given back to the heap and taken again is there already: populating it would
    // still walk every page. Where its first and last pages are there, it is taken as it is.
    unsigned char there[2] = {0, 0};
    if (mincore(reinterpret_cast<void *>(begin), page, &there[0]) == 0
        && mincore(reinterpret_cast<void *>(end - page), page, &there[1]) == 0 && (there[0] & 1) && (there[1] & 1))
        return;
    // Advice only: a kernel without it leaves the faults to the writing.
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

QImage populatedImage(const QSize &pixels, QImage::Format format)
{
    if (!pixels.isValid() || pixels.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    QImage image(pixels, format);
    if (image.isNull())
        return QImage();
    populateMemory(image.bits(), std::size_t(image.sizeInBytes()));
    return image;
}
