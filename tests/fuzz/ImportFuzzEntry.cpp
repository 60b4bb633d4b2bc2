/*
 * Drives the import's decoders and aborts when a property that must hold is broken, since a wrong
 * result alone would not stop a run. The delimited text entry spends its first byte on settings,
 * then reads the rest with and without a header row and formats the records. The payload entry
 * gives the whole input to three separate decoders, and checks that what the first two produce
 * survives being written and read again.
 */
#include "ImportFuzzEntry.h"

#include "foundation/CAEnvironment.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/text/CCDDelimitedText.h"
#include "import/core/CCDFormatTokens.h"
#include "import/core/CCImportMimeTypes.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextStorageCoding.h"

#include <QTextDocument>

#include <cstdlib>

int lumoraFuzzDelimitedText(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QStringList encodings = CAEnvironment::encodingNumbers();
    const uint8_t pick = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    CCDDelimitedText reader(bytes);
    // One index more than there are encodings stands for setting none. With 10 encodings, byte 10
    // gives 10 % 11 = 10 and sets nothing, while byte 12 gives index 1.
    const int encodingIndex = pick % (encodings.size() + 1);
    if (encodingIndex < encodings.size())
        reader.setEncoding(unsigned(encodings.at(encodingIndex).toInt()));
    static const QString delimiters[] = {QString(), QStringLiteral("\t"), QStringLiteral(","), QStringLiteral(";"), QStringLiteral("")};
    // The high four bits pick the delimiter: 0x25 is 37, and 37 / 16 = 2 is the comma; 0x50 gives
    // 5 and wraps round to 0.
    reader.setDelimiter(delimiters[(pick / 16) % 5]);
    for (bool header : {false, true}) {
        reader.setHasHeader(header);
        // Counted anew for each header setting. The caps of 200 records and 100 fields keep a file
        // of many tiny rows from taking too long.
        const int records = std::min(reader.recordsCount(), 200);
        // The field names come first in the list, and the records follow.
        QVariantList list{reader.fieldsName()};
        for (int r = 0; r < records; ++r) {
            QVariantMap record;
            // A field without a value gets no key, and columns of the same name share one, where
            // the later value wins.
            for (int f = 0; f < reader.fieldsCount() && f < 100; ++f)
                if (const std::optional<QString> value = reader.dataForLine(r, f))
                    record.insert(reader.fieldsName().at(f), *value);
            list << record;
        }
        if (reader.dataForLine(reader.recordsCount(), 0))
            std::abort(); // past the last record there is nothing
        const std::unique_ptr<QTextDocument> text = CCDCatalogMediaView::formatList(list, QStringLiteral("#NO\t#AF #00#01"), QStringLiteral("\n"));
        (void)text->characterCount();
    }
    (void)reader.reportText();
    // This is set on the class, not on an object, so it is emptied to let the next input start
    // from the same state.
    CCDCatalogMediaView::setCustomFields({});
    return 0;
}

int lumoraFuzzImportPayloads(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<QList<int>> tokens = CCImportMimeTypes::decodeTagList(bytes)) {
        for (int token : *tokens)
            if (!CCImportMimeTypes::isKnownToken(token))
                std::abort();
        // Both sides are compared as optionals, so a list that cannot be decoded again aborts just
        // as a changed one does.
        if (CCImportMimeTypes::decodeTagList(CCImportMimeTypes::encodeTagList(*tokens)) != tokens)
            std::abort();
    }
    const QString text = QString::fromUtf8(bytes);
    bool grouping = false;
    const QList<CCDFormatToken> tokens = CCDFormatTokens::fromFormatString(text, &grouping);
    const QString written = CCDFormatTokens::toFormatString(tokens, grouping);
    // Written once, a format reads back to the same tokens.
    bool again = false;
    if (CCDFormatTokens::fromFormatString(written, &again) != tokens || again != grouping)
        std::abort();
    QTextDocument decoded;
    CCText::prepareStorage(&decoded);
    (void)CCTextStorageCoding::decode(bytes, &decoded);
    return 0;
}
