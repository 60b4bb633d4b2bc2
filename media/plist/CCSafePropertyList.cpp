/*
 * Turns an XML property list into Qt values in two steps: the text is parsed whole into a tree of
 * elements, then the tree is walked from its single top dictionary, with containers and values
 * calling each other through objectWithXMLNode. A failure of the file, the XML or the top level
 * gives no dictionary at all. Further down, an unreadable value is an invalid QVariant that its
 * container leaves out. The depth limit of the parser also bounds the recursion of the walk.
 */
#include "media/plist/CCSafePropertyList.h"

#include "platform/SafeFile.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <limits>

Q_LOGGING_CATEGORY(lcSafePropertyList, "lumora.media.plist")

QString CCXMLElement::stringValue() const
{
    if (children.isEmpty())
        return text;
    // The element's own text comes first as one piece, then that of its children, so mixed content
    // loses its order: "a", a child holding "x", then "c" gives "acx".
    QString all = text;
    for (const CCXMLElement &child : children)
        all += child.stringValue();
    return all;
}

std::optional<CCXMLElement> CCSafePropertyList::parseDocument(const QByteArray &xml, QString *error)
{
    QXmlStreamReader reader(xml);
    // No external entity or DTD is fetched: the reader resolves none by default.
    QVector<CCXMLElement> stack;
    std::optional<CCXMLElement> root;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement:
            // Tested before the element is added: kMaxDepth open elements are accepted and one
            // more ends the parse. The functions that recurse over the tree rely on this bound.
            if (stack.size() >= kMaxDepth) {
                if (error)
                    *error = QStringLiteral("the document nests deeper than %1 levels").arg(kMaxDepth);
                return std::nullopt;
            }
            stack.append(CCXMLElement{reader.name().toString(), QString(), {}});
            break;
        case QXmlStreamReader::EndElement: {
            // An element joins its parent only once it is complete. The stack cannot be empty
            // here, because the reader reports an end tag without a start as an error, not as a
            // token of this type.
            CCXMLElement done = std::move(stack.last());
            stack.removeLast();
            if (stack.isEmpty())
                root = std::move(done);
            else
                stack.last().children.append(std::move(done));
            break;
        }
        case QXmlStreamReader::Characters:
            // Blanks inside a string are its text; between elements they are never read.
            if (!stack.isEmpty())
                stack.last().text += reader.text();
            break;
        default:
            break;  // comments, processing instructions, the document type
        }
    }
    // Tested before the root, since text that breaks after the root element was closed leaves a
    // root set and is still refused. An error also ends the loop above.
    if (reader.hasError()) {
        if (error)
            *error = QStringLiteral("%1 (line %2, column %3)")
                         .arg(reader.errorString())
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber());
        return std::nullopt;
    }
    if (!root) {
        if (error)
            *error = QStringLiteral("the document has no element");
        return std::nullopt;
    }
    return root;
}

std::optional<QVariantMap> CCSafePropertyList::initSafeWithContentsOfFile(const QString &path)
{
    // No path gives nothing without a log line, unlike the failures further on.
    if (path.isEmpty())
        return std::nullopt;
    return initSafeWithContentsOfURL(QUrl::fromLocalFile(path));
}

std::optional<QVariantMap> CCSafePropertyList::initSafeWithContentsOfURL(const QUrl &url)
{
    // Entries are copied as they are: nested dictionaries and arrays stay editable values.
    return dictionaryWithURL(url);
}

std::optional<QVariantMap> CCSafePropertyList::dictionaryWithURL(const QUrl &url)
{
    if (!url.isLocalFile()) {
        qCWarning(lcSafePropertyList, "%s", qPrintable(QStringLiteral("not a local file: %1").arg(url.toString())));
        return std::nullopt;
    }
    QByteArray bytes;
    QString why;
    if (!SafeFile::readRegularFile(url.toLocalFile(), &bytes, kMaxFileBytes, &why)) {
        qCWarning(lcSafePropertyList, "%s", qPrintable(QStringLiteral("%1: %2").arg(url.toLocalFile(), why)));
        return std::nullopt;
    }
    return dictionaryWithData(bytes, url.toString());
}

std::optional<QVariantMap> CCSafePropertyList::dictionaryWithData(const QByteArray &xml, const QString &source)
{
    QString error;
    const std::optional<CCXMLElement> root = parseDocument(xml, &error);
    if (!root) {
        qCWarning(lcSafePropertyList, "%s", qPrintable(error));
        return std::nullopt;
    }
    // The nodes at "/plist/dict".
    QVector<const CCXMLElement *> dictionaries;
    // The pointers lead into root, which must live until the dictionary is built. A root of
    // another name leaves the list empty and is refused below.
    if (root->name == QLatin1String("plist"))
        for (const CCXMLElement &child : root->children)
            if (child.name == QLatin1String("dict"))
                dictionaries.append(&child);
    // Both none and several are refused, rather than taking the first: a plist whose top element
    // is an array counts 0 and gives nothing.
    if (dictionaries.size() != 1) {
        qCWarning(lcSafePropertyList, "Malformed plist at  %s. It has %d top level dictionaries.", qPrintable(source),
                  int(dictionaries.size()));
        return std::nullopt;
    }
    return dictionaryWithXMLNode(*dictionaries.first());
}

QVariantMap CCSafePropertyList::dictionaryWithXMLNode(const CCXMLElement &element)
{
    QVariantMap dictionary;
    // Pairs go by position alone: children 0 and 1, 2 and 3, and so on. The division drops an odd
    // last child, so 7 children make 3 pairs.
    const qsizetype pairs = element.children.size() / 2;
    for (qsizetype i = 0; i < pairs; ++i) {
        const CCXMLElement &keyNode = element.children.at(2 * i);
        const CCXMLElement &valueNode = element.children.at(2 * i + 1);
        if (keyNode.name != QLatin1String("key")) {
            qCWarning(lcSafePropertyList, "Dictionary key is not found: %s", qPrintable(keyNode.name));
            continue;
        }
        const QString key = keyNode.stringValue();
        const QVariant value = objectWithXMLNode(valueNode);
        // Validity is tested, not content: false, 0, empty text and empty data are valid values
        // and stay in the dictionary.
        if (!value.isValid()) {
            qCWarning(lcSafePropertyList, "Could not read value of type %s for key %s", qPrintable(valueNode.name),
                      qPrintable(key));
            continue;
        }
        // A key that occurs twice keeps its last readable value.
        dictionary.insert(key, value);
    }
    return dictionary;
}

QVariant CCSafePropertyList::objectWithXMLNode(const CCXMLElement &element)
{
    const QString &name = element.name;
    if (name == QLatin1String("dict"))
        return dictionaryWithXMLNode(element);
    if (name == QLatin1String("array")) {
        QVariantList list;
        list.reserve(element.children.size());
        for (const CCXMLElement &child : element.children) {
            // Later elements move up when one is left out, so an integer 1, an unknown element and
            // an integer 3 become a list of two.
            const QVariant value = objectWithXMLNode(child);
            if (value.isValid())
                list.append(value);
        }
        return list;
    }
    if (name == QLatin1String("string"))
        return element.stringValue();
    if (name == QLatin1String("data"))
        return CCBase64::dataWithBase64EncodedString(element.stringValue());
    if (name == QLatin1String("date")) {
        // An unreadable date becomes an invalid value, so its entry is left out instead of holding
        // a made-up date.
        const std::optional<QDateTime> date = dateValue(element.stringValue());
        return date ? QVariant(*date) : QVariant();
    }
    if (name == QLatin1String("true"))
        return true;
    if (name == QLatin1String("false"))
        return false;
    // Text without digits gives 0, which is valid, so unlike a bad date such an entry stays.
    if (name == QLatin1String("integer"))
        return integerValue(element.stringValue());
    if (name == QLatin1String("real"))
        return doubleValue(element.stringValue());
    return {};
}

qint64 CCSafePropertyList::integerValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Saturates at the ends of the range rather than wrapping.
    quint64 magnitude = 0;
    // The negative range reaches one further than the positive one: 9223372036854775808 against
    // 9223372036854775807.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const quint64 digit = quint64(c.unicode() - '0');
        // The test comes before the multiplication, so nothing overflows. With the positive limit
        // and 922337203685477580 read so far, a 7 gives exactly the limit, while an 8 exceeds
        // (limit - 8) / 10 and saturates. Once at the limit, further digits leave it there.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    // The lowest value is returned directly, because its magnitude does not fit a qint64 and could
    // not be negated.
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

double CCSafePropertyList::doubleValue(const QString &text)
{
    // At least one digit is needed: ".5" is read, "." is not. The exponent counts only when
    // complete, so "1.5e" gives 1.5.
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    // This conversion uses the C locale, so the decimal point is read the same whatever the user's
    // language.
    const double value = m.captured(1).toLatin1().toDouble(&ok);
    // A number beyond the range of a double, such as "1e999", fails the conversion and gives 0,
    // not infinity.
    return ok ? value : 0;
}

std::optional<QDateTime> CCSafePropertyList::dateValue(const QString &text)
{
    const QString t = text.trimmed();
    // ISO 8601, as property lists store dates: "2009-05-12T10:30:00Z".
    QDateTime date = QDateTime::fromString(t, Qt::ISODate);
    if (!date.isValid()) {
        // The older form "2009-05-12 10:30:00 +0200".
        static const QRegularExpression older(
            QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2}) ([+-])(\\d{2})(\\d{2})$"));
        const QRegularExpressionMatch m = older.match(t);
        if (!m.hasMatch())
            return std::nullopt;
        // The offset in seconds east of UTC: "-0530" is (5 * 3600 + 30 * 60) * -1 = -19800.
        const int offset = (m.captured(4).toInt() * 3600 + m.captured(5).toInt() * 60)
            * (m.captured(3) == QLatin1String("-") ? -1 : 1);
        date = QDateTime(QDate::fromString(m.captured(1), Qt::ISODate), QTime::fromString(m.captured(2), Qt::ISODate),
                         QTimeZone(offset));
        // The pattern checks only the shape, so a month 13 matches it and is refused here.
        if (!date.isValid())
            return std::nullopt;
    }
    // A date without a zone is taken as UTC, as the property-list format means it.
    if (date.timeSpec() == Qt::LocalTime)
        date.setTimeZone(QTimeZone::utc());
    // Converts the time rather than relabelling it: 10:30:00 at +0200 comes out as 08:30:00 UTC.
    return date.toUTC();
}

QByteArray CCBase64::dataWithBase64EncodedString(const QString &text)
{
    return initWithBase64EncodedString(text);
}

QByteArray CCBase64::initWithBase64EncodedString(const QString &text)
{
    QByteArray out;
    // The whole text is checked before anything is decoded, so one character outside ASCII gives
    // empty data, not a partial result. The narrowing to char below relies on this.
    for (const QChar c : text)
        if (c.unicode() > 127)
            return out;  // not convertible to ASCII
    // Four characters give at most three bytes; the extra 3 covers the rounding of the division.
    out.reserve(text.size() * 3 / 4 + 3);
    int group[4] = {0, 0, 0, 0};
    int filled = 0;
    for (const QChar qc : text) {
        const char c = char(qc.unicode());
        // Stays -1 for characters outside the alphabet, which are skipped below without disturbing
        // the group.
        int value = -1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=') {
            if (filled == 1) {
                // Malformed: one value alone before "=" gives its six bits as a byte.
                out.append(char(group[0] << 2));
            } else if (filled == 2) {
                // Two values hold 12 bits, of which the first 8 make a byte: "TQ==" gives 19 and
                // 16, so 76 | 1 = 77, the letter "M".
                out.append(char((group[0] << 2) | (group[1] >> 4)));
            } else if (filled == 3) {
                out.append(char((group[0] << 2) | (group[1] >> 4)));
                // Three values hold 18 bits and make two bytes: "TWE=" gives 19, 22 and 4, so 77
                // and then 96 | 1 = 97, together "Ma".
                out.append(char(((group[1] & 0x0f) << 4) | (group[2] >> 2)));
            }
            // With no group open the "=" adds nothing; either way the rest of the text is not
            // looked at.
            return out;
        }
        if (value < 0)
            continue;
        group[filled++] = value;
        if (filled == 4) {
            // A full group of 24 bits makes three bytes: "TWFu" gives 19, 22, 5 and 46, so 77, 97
            // and 110, which is "Man". The masks remove the bits already used in the byte before.
            out.append(char((group[0] << 2) | (group[1] >> 4)));
            out.append(char(((group[1] & 0x0f) << 4) | (group[2] >> 2)));
            out.append(char(((group[2] & 0x03) << 6) | group[3]));
            filled = 0;
        }
    }
    return out;  // an unfinished group without "=" is dropped
}

QString CCBase64::base64Encoding(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}
