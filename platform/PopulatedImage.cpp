#include "platform/PopulatedImage.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

QImage populatedImage(const QSize &pixels, QImage::Format format)
{
    if (!pixels.isValid() || pixels.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    QImage image(pixels, format);
    if (image.isNull())
        return QImage();
#ifdef MADV_POPULATE_WRITE
    // Below this the allocation comes from the heap, its pages mostly touched already.
    constexpr qsizetype kSmallest = qsizetype(64) * 1024;
    const qsizetype bytes = image.sizeInBytes();
    if (bytes >= kSmallest) {
        static const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
        const auto start = uintptr_t(image.bits());
        const uintptr_t begin = (start + page - 1) & ~(page - 1), end = (start + uintptr_t(bytes)) & ~(page - 1);
        // Advice only: a kernel without it leaves the faults to the writing.
        if (page > 0 && end > begin)
            madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
    }
#endif
    return image;
}
