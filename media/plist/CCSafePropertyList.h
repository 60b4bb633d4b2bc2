#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcSafePropertyList)

// One element of an XML document as the tolerant reader sees it: its name, its text and its
// element children. Comments, processing instructions and text between elements are not
// children, so a comment inside a "dict" never shifts its key/value pairs.
struct CCXMLElement
{
    QString name;
    QString text;  // the text directly inside the element, CDATA included
    QVector<CCXMLElement> children;

    // The text of the element and of everything inside it.
    QString stringValue() const;
};

// The tolerant property-list reader of the library readers (iPhoto's "AlbumData.xml"): it
// reads an XML property list element by element and skips what it cannot read instead of
// refusing the whole file. A dictionary entry whose key or value cannot be read is left out with
// a log line; an array element that gives nothing is left out; an element of an unknown name
// gives nothing. Values come out as the tree of platform/PropertyList.h: QVariantMap, QVariantList,
// QString, qint64, double, bool, QByteArray (data) and QDateTime (UTC).
//
// Dates are read in ISO 8601 ("2009-05-12T10:30:00Z", with or without a zone) and in the older
// "2009-05-12 10:30:00 +0000" form. Log lines go to the category "lumora.media.plist".
class CCSafePropertyList
{
public:
    // Bounds on what is read: larger files and deeper nesting give no dictionary.
    static constexpr qint64 kMaxFileBytes = qint64(512) * 1024 * 1024;
    static constexpr int kMaxDepth = 512;

    // The top-level dictionary of the property-list file at `path`; none for no path, a file
    // that cannot be read, XML that is not well-formed, or a document without exactly one
    // "/plist/dict".
    static std::optional<QVariantMap> initSafeWithContentsOfFile(const QString &path);
    // The same for a URL; only local files are read.
    static std::optional<QVariantMap> initSafeWithContentsOfURL(const QUrl &url);

    // The top-level dictionary of the document at `url`, or none.
    static std::optional<QVariantMap> dictionaryWithURL(const QUrl &url);
    // The same for a document in memory (`source` names it in log lines).
    static std::optional<QVariantMap> dictionaryWithData(const QByteArray &xml, const QString &source);
    // The dictionary of a "dict" element.
    static QVariantMap dictionaryWithXMLNode(const CCXMLElement &element);
    // The value of any element, or an invalid QVariant for nothing.
    static QVariant objectWithXMLNode(const CCXMLElement &element);

    // Parses `xml` into its root element; none (with `error`) when it is not well-formed or
    // nests deeper than kMaxDepth.
    static std::optional<CCXMLElement> parseDocument(const QByteArray &xml, QString *error);

    // Text readers of the value elements.
    static qint64 integerValue(const QString &text);  // leading blanks, sign, digits; "12ab" is 12
    static double doubleValue(const QString &text);   // the longest leading number; none gives 0
    static std::optional<QDateTime> dateValue(const QString &text);
};

// Base64 of "data" elements: decoding skips characters outside the alphabet (blanks and line
// breaks may appear anywhere) and stops at "="; a group left unfinished without "=" is dropped.
class CCBase64
{
public:
    static QByteArray dataWithBase64EncodedString(const QString &text);
    // The decoder; no text gives empty data, text outside ASCII too.
    static QByteArray initWithBase64EncodedString(const QString &text);
    // Standard alphabet, "=" padding, no line breaks.
    static QString base64Encoding(const QByteArray &data);
};
