#pragma once

#include "formats/FTFoldLineCalculations.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <any>
#include <functional>
#include <vector>

// The shared reading convention of the format databases ("DesignElements", "SizePresets",
// "Vosk_PageSizes", "Vosk_PaperFormats"): the root element is the second top-level node (after
// the XML declaration), each child element of the root is a record and each child element of a
// record a field, whose name is compared without regard to case and whose text is that of its
// first child node. White-space-only text is not a node.

namespace FTFormatsXml {

struct Node
{
    QString name;
    QString text;              // the text of the first child node (empty when there is none)
    bool hasChildNodes = false;
    std::vector<Node> children; // child elements in document order

    bool is(QLatin1StringView n) const { return name.compare(n, Qt::CaseInsensitive) == 0; }
};

enum class Status {
    Ok,
    Malformed, // not well-formed XML (or nested beyond what any database needs)
    NoRoot,    // no element at the second top-level position
};

// Parses a whole database. On Ok, `root` is the root element with its records.
Status parse(const QByteArray &bytes, Node *root);

// The fold lines of a "FoldLines" element: one per child, from its "X1", "Y1", "X2" and "Y2"
// lengths; a coordinate a line does not give keeps the previous line's value (all start at 0).
// With `skipEmpty`, a child without content adds no line.
FTFoldLineList readFoldLines(const Node &foldLines, bool skipEmpty);

// The path of a database in the resource folder: <resource folder>/formats/<name>.xml.
QString resourceFile(const QString &name);

// Reads the bytes of a database; false when the file is missing or unreadable.
bool readResource(const QString &name, QByteArray *bytes);

// Reads and parses a database with the common log lines: "Format XML was not found" for a
// missing file, "Invalid XML file" for one that is not well-formed. True with `root` on success.
bool loadDatabase(const QString &name, Node *root);

// What a database's reader makes of its parse (the predefined formats, presets, ...).
using Conversion = std::function<std::any(const Node &root)>;

// Reads and parses a database while the caller goes on, on a thread of its own; the first
// loadDatabase() of it then takes that parse (waiting for it if it is not through), with the
// same log lines and result as a parse of its own. With a conversion, the parse is converted on
// that thread too, and the tree let go of there: loadConverted() takes the result. A launch
// prefetches the databases its first window reads. Prefetches not taken are discarded by
// discardPrefetched(), which waits for them (the program calls it as it ends), or at exit.
void prefetchDatabase(const QString &name, Conversion convert = {});
void discardPrefetched();
// Loads a database as loadDatabase() does (with its log lines), and converts it: what the
// prefetch converted where there was one, else the parse made here. True with `converted` set.
bool loadConverted(const QString &name, const Conversion &convert, std::any *converted);

// How many times each database was parsed in this process (the start-up path parses none).
int parseCount(const QString &name);
void countParse(const QString &name);

// The system log of the formats library.
void log(const QString &message);

} // namespace FTFormatsXml
