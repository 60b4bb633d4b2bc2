/*
 * Converts lists of field tokens to and from comma-separated ASCII numbers. Decoding is strict:
 * one bad part refuses the whole list.
 */
#include "import/core/CCImportMimeTypes.h"

#include "import/core/CATextTags.h"

namespace CCImportMimeTypes {

bool isKnownToken(int token)
{
    if (token >= -4 && token <= -1)
        return true;
    if (token >= 30 && token <= 129)
        return true;
    // Below 30 the tag table decides: a specifier ending in '#' marks a number as unknown, while 0
    // and 23 are refused regardless.
    return token > 0 && token < 30 && !CATextTags::formatSpecifierFromTextTagAttribute(textTagAttribute(token)).endsWith(QLatin1Char('#'))
        && token != 23;
}

QByteArray encodeTagList(const QList<int> &tokens)
{
    QByteArray out;
    for (int token : tokens) {
        if (!out.isEmpty())
            out += ',';
        out += QByteArray::number(token);
    }
    return out;
}

std::optional<QList<int>> decodeTagList(const QByteArray &data)
{
    QList<int> tokens;
    // Allows five bytes a token, four characters and a comma, which bounds the work before
    // splitting.
    if (data.isEmpty() || data.size() > kMaxTokens * 5)
        return std::nullopt;
    for (const QByteArray &part : data.split(',')) {
        if (part.isEmpty() || part.size() > 4)
            return std::nullopt;
        for (qsizetype i = 0; i < part.size(); ++i) {
            const char c = part.at(i);
            // toInt() alone would also accept forms such as "+5".
            if (!((c >= '0' && c <= '9') || (c == '-' && i == 0)))
                return std::nullopt;
        }
        bool ok = false;
        const int token = part.toInt(&ok);
        if (!ok || !isKnownToken(token))
            return std::nullopt;
        tokens << token;
        // Short tokens pass the size limit in greater numbers: 20480 bytes hold over 6800 of
        // "-1,".
        if (tokens.size() > kMaxTokens)
            return std::nullopt;
    }
    return tokens;
}

} // namespace CCImportMimeTypes
