#include "ClipArtFuzzEntry.h"

#include "media/clipart/CCClipArtCategories.h"
#include "media/clipart/CCClipArtFile.h"

#include <QByteArray>

int lumoraFuzzClipArtFile(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QImage image = CCClipArtFile::fromData(bytes);
    if (!image.isNull() && (image.width() > CCClipArtFile::kMaxSide || image.height() > CCClipArtFile::kMaxSide))
        __builtin_trap();
    return 0;
}

int lumoraFuzzClipArtCategories(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QVariantList records;
    CCClipArtCategories::readCategoryIndexData(bytes, &records);
    for (const QVariant &r : records)
        if (!CCClipArtCategories::isPlainPictureName(r.toMap().value(QStringLiteral("name")).toString()))
            __builtin_trap();
    return 0;
}
