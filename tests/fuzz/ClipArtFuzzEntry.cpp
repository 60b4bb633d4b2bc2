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

namespace {

// The status the helper's sanitizers end it with (set for the helpers started here), so that
// their reports are told from the engine's own exit on a damaged index.
constexpr int kSanitizerExitCode = 86;

void reportHelperSanitizers()
{
    for (const char *variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        QByteArray options = qgetenv(variable);
        if (!options.isEmpty())
            options += ':';
        options += "exitcode=" + QByteArray::number(kSanitizerExitCode);
        // What the library leaks on a damaged index goes with its short-lived process.
        options += qstrcmp(variable, "UBSAN_OPTIONS") == 0 ? ":halt_on_error=1" : ":detect_leaks=0";
        qputenv(variable, options);
    }
}

// The search helper reads the index the fuzzer made: a crash there, a time or memory limit it
// ran into or a sanitizer's report is a fault the fuzzer must see, as if it were in-process.
bool helperFaulted(const CCSwishIndexer::HelperEnd &end)
{
    return end.ended && (end.bySignal || end.code == kSanitizerExitCode);
}

} // namespace

int lumoraFuzzClipArtIndexPair(const uint8_t *data, size_t size)
{
    static const bool sanitizersReport = (reportHelperSanitizers(), true);
    (void)sanitizersReport;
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
    CCSwishIndexer::HelperEnd openEnd;
    auto indexer = CCSwishIndexer::open(index, &reason, &openEnd);
    if (!indexer) {
        if (reason.isEmpty())
            __builtin_trap(); // a refused index always says why
        if (helperFaulted(openEnd))
            __builtin_trap();
        return 0;
    }
    for (const char *query : {"red", "car*", "red car not (blue)"}) {
        bool ok = false;
        const QVariantList records = indexer->queryString(QLatin1String(query), &ok);
        if (!ok && !records.isEmpty())
            __builtin_trap();
        // Every hit names a picture.
        for (const QVariant &record : records) {
            const QString name = record.toMap().value(QStringLiteral("name")).toString();
            if (name.isEmpty() || name == QLatin1String("(null)"))
                __builtin_trap();
        }
    }
    if (!indexer->failure().isEmpty() && !indexer->queryString(QStringLiteral("red")).isEmpty())
        __builtin_trap(); // a broken index answers nothing more
    if (helperFaulted(indexer->helperEnd()))
        __builtin_trap();
    return 0;
}
