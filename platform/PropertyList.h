#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// Property lists (XML and binary) read into and written from one QVariant tree.
//
// The tree holds only these kinds:
//   dictionary  QVariantMap (keys are strings)
//   array       QVariantList
//   string      QString
//   integer     qint64
//   real        double
//   boolean     bool
//   data        QByteArray
//   date        QDateTime (UTC, whole seconds: the XML form holds no more)
//
// Reading checks everything the parser hands back and refuses input that is damaged, nested
// too deeply or would grow beyond the limits below; it never answers a partial tree. Writing
// accepts the kinds above and the plain numeric kinds (int, uint, long long ...), which become
// integers; anything else is refused with an error.
// Bounds on what reading accepts (and on how deep writing goes).
struct PropertyListLimits
{
    qsizetype maxInputBytes = qsizetype(512) * 1024 * 1024;
    int maxDepth = 256;                 // nested arrays and dictionaries
    qint64 maxNodes = 8 * 1000 * 1000;  // values in the whole tree, after shared objects are expanded
};

class PropertyList
{
public:
    enum class Format { Xml, Binary };

    using Limits = PropertyListLimits;

    struct ReadResult
    {
        bool ok = false;
        QVariant value;
        Format format = Format::Xml;
        QString error;
        // Refused for its size (more bytes or values than the limits allow), not as damaged.
        bool tooLarge = false;
    };

    // Opens the property-list library now rather than at the first read or write: a program
    // that knows it will read one can have a spare thread take the library's loading off the
    // path the user waits on. Answers whether the library is there; reading and writing say why
    // not, as without this call.
    static bool prepare();

    // Reads an XML or a binary property list; the kind is told by the data itself.
    static ReadResult read(const QByteArray &data, const Limits &limits = Limits());
    static ReadResult readFile(const QString &path, const Limits &limits = Limits());

    // Serializes the tree; answers false (and says why in `error`) for kinds that a property
    // list cannot hold, dates outside what the format stores, or nesting beyond the limit.
    static bool write(const QVariant &value, Format format, QByteArray *out, QString *error = nullptr,
                      const Limits &limits = Limits());

    // Writes to a temporary sibling and renames it over `path`, so that an old file is never
    // left holding less than before.
    static bool writeFile(const QVariant &value, Format format, const QString &path, QString *error = nullptr);
};
