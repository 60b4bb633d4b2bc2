#include "SafePlistFuzzEntry.h"

#include "media/plist/CCSafePropertyList.h"

#include <QLoggingCategory>

int lumoraFuzzSafePlist(const uint8_t *data, size_t size)
{
    // Damaged input logs a line per skipped entry; the fuzzer needs none of them.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.media.plist=false"));
        return true;
    }();
    (void)quiet;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    CCSafePropertyList::dictionaryWithData(bytes, QStringLiteral("fuzz"));
    CCBase64::dataWithBase64EncodedString(QString::fromLatin1(bytes));
    return 0;
}
