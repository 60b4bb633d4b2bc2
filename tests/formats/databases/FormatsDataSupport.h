#pragma once

// Reading the shipped format databases and the label-sheet list they are made from, without the
// formats library: the checks here judge the data, not the readers.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace formatsdata {

// One element of a database file: its name, its own text and its child elements.
struct XmlNode {
    QString name;
    QString text;
    QList<XmlNode> children;

    // The first child whose name equals `name` ignoring case, as the readers match fields.
    const XmlNode *child(const QString &name) const;
    QString childText(const QString &name) const;
    bool has(const QString &name) const { return child(name) != nullptr; }
};

struct XmlFile {
    XmlNode root;
    QString error; // empty when the file reads as the readers expect
};

// Parses a database file and checks the layout the readers rely on: the declaration first, the
// root element at once after it, no comments, processing instructions or DOCTYPE anywhere.
XmlFile readDatabase(const QString &fileName);

// A length as the databases write it, in millimetres: the leading number, in inches when the text
// holds the letter i.
double lengthMm(const QString &text);

struct FoldLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct Label {
    QString kind;
    double x = 0, y = 0, width = 0, height = 0, hole = 0, corner = 0;
    QList<FoldLine> foldLines; // in the label's own frame
};

struct Paper {
    QString manufacturer;
    QString id;
    QString pageSize;
    double pageWidth = 0, pageHeight = 0;
    bool directToDisc = false;
    QList<Label> labels; // grids expanded: the records first, then each record's copies row by row
};

// The fold lines of a <FoldLines> element: coordinates carry over from one line to the next.
QList<FoldLine> readFoldLines(const XmlNode *foldLines);

// Every paper of a paper database, read as the paper reader reads it.
QList<Paper> readPapers(const XmlNode &root);

// One row of the label-sheet list, by column name.
using ListRow = QMap<QString, QString>;
QList<ListRow> readList(const QString &fileName);

// Rows the paper database leaves out: "vendor|part number|layout index" of the table under
// "## Rows left out" in the data notes.
QStringList leftOutRows(const QString &notesFile);

// The fold lines the list's notes give for a row's labels ("fold lines x=8.5mm,146.5mm").
QList<FoldLine> foldLinesOfRow(const ListRow &row);

QString sourcePath(const QString &relative);

} // namespace formatsdata
