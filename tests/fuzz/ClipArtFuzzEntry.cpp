#include "ClipArtFuzzEntry.h"

#include "media/clipart/CCClipArtCategories.h"
#include "media/clipart/CCClipArtFile.h"
#include "media/clipart/CCSwishIndexer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <QtEndian>

#include <algorithm>
#include <cstring>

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

int lumoraFuzzClipArtIndexPair(const uint8_t *data, size_t size)
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "lumora_fuzz";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    static QTemporaryDir dir;
    if (size < 4 || !dir.isValid())
        return 0;
    uint32_t indexLength = 0;
    std::memcpy(&indexLength, data, 4);
    const size_t length = std::min<size_t>(qFromLittleEndian(indexLength), size - 4);
    const QString index = dir.filePath(QStringLiteral("clipart.idx"));
    QFile indexFile(index), properties(index + QStringLiteral(".prop"));
    if (!indexFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || !properties.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    indexFile.write(reinterpret_cast<const char *>(data) + 4, qint64(length));
    properties.write(reinterpret_cast<const char *>(data) + 4 + length, qint64(size - 4 - length));
    indexFile.close();
    properties.close();
    QString reason;
    auto indexer = CCSwishIndexer::open(index, &reason);
    if (!indexer) {
        if (reason.isEmpty())
            __builtin_trap(); // a refused index always says why
        return 0;
    }
    for (const char *query : {"red", "car*", "red car not (blue)"}) {
        bool ok = false;
        const QVariantList records = indexer->queryString(QLatin1String(query), &ok);
        if (!ok && !records.isEmpty())
            __builtin_trap();
        for (const QVariant &record : records)
            if (!record.toMap().contains(QStringLiteral("name")))
                __builtin_trap();
    }
    if (!indexer->failure().isEmpty() && !indexer->queryString(QStringLiteral("red")).isEmpty())
        __builtin_trap(); // a broken index answers nothing more
    return 0;
}
