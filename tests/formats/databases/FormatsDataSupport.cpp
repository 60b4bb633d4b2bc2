/*
 * Turns database files, a tab-separated list and a Markdown table into plain values that tests can
 * compare. An XML file becomes a tree of nodes through a recursive descent, and the paper reading
 * then walks that tree by field name, passing lengths through one conversion that makes a missing
 * field 0 instead of an error. The list takes its own path: rows come out keyed by column, and
 * fold lines are derived from their notes. A file that cannot be opened gives an empty result, and
 * only the XML path also carries an error text.
 */
#include "FormatsDataSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <QXmlStreamReader>

namespace formatsdata {

// The pointer leads into this node's own list, so it holds only while the node lives and its
// children stay unchanged. Of several children with the same name, the first wins.
const XmlNode *XmlNode::child(const QString &wanted) const
{
    for (const XmlNode &c : children) {
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// A missing child and an empty one both give an empty text; has() tells them apart.
QString XmlNode::childText(const QString &wanted) const
{
    const XmlNode *c = child(wanted);
    return c ? c->text : QString();
}

namespace {

// Expects the reader to stand on a start element and returns once the matching end element is
// consumed, so after a recursive call the parent's loop goes on with the token behind the child.
XmlNode readElement(QXmlStreamReader &xml, QString *error)
{
    XmlNode node;
    node.name = xml.name().toString();
    // A parse error ends this loop too, because atEnd() then turns true: every level returns what
    // it has so far, and readDatabase reports the error.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            node.children.append(readElement(xml, error));
            break;
        case QXmlStreamReader::Characters:
            // Drops the indentation between child elements and joins text that arrives in several
            // pieces.
            if (!xml.isWhitespace())
                node.text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            return node;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::DTD:
            if (error->isEmpty())
                *error = QStringLiteral("a comment or instruction inside <%1>").arg(node.name);
            break;
        default:
            break;
        }
    }
    return node;
}

} // namespace

// A layout error does not stop the reading, so root may be filled while error is set, and callers
// have to look at error themselves. A parse error replaces any earlier message.
XmlFile readDatabase(const QString &fileName)
{
    XmlFile result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot open ") + fileName;
        return result;
    }
    const QByteArray bytes = file.readAll();
    // Compares raw bytes, so a byte order mark or single quotes fail here although an XML parser
    // accepts them.
    if (!bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
        result.error = QStringLiteral("the file does not start with the XML declaration");

    QXmlStreamReader xml(bytes);
    bool rootSeen = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && !rootSeen) {
            rootSeen = true;
            // Consumes the whole root element, so the loop here sees only tokens outside it.
            result.root = readElement(xml, &result.error);
        } else if (token == QXmlStreamReader::Comment || token == QXmlStreamReader::DTD
                   || token == QXmlStreamReader::ProcessingInstruction) {
            if (result.error.isEmpty())
                result.error = QStringLiteral("a comment or instruction at the top level");
        } else if (token == QXmlStreamReader::StartElement) {
            result.error = QStringLiteral("a second root element");
        }
    }
    if (xml.hasError())
        result.error = xml.errorString();
    else if (!rootSeen)
        result.error = QStringLiteral("no root element");
    return result;
}

double lengthMm(const QString &text)
{
    // Without a leading number the capture is empty and the result 0. "4.5in" gives 4.5 * 25.4 =
    // 114.3, "120mm" gives 120.
    static const QRegularExpression number(QStringLiteral("^[-0-9.]+"));
    const double value = number.match(text).captured(0).toDouble();
    return text.contains(QLatin1Char('i')) ? value * 25.4 : value;
}

QList<FoldLine> readFoldLines(const XmlNode *foldLines)
{
    QList<FoldLine> lines;
    if (!foldLines)
        return lines;
    // Declared outside the loop so that a field a line omits keeps its last value, starting from
    // 0. After a line from (10, 0) to (10, 120), one with only X1 and X2 of 20 runs from (20, 0)
    // to (20, 120).
    FoldLine current;
    for (const XmlNode &line : foldLines->children) {
        if (line.has(QStringLiteral("X1")))
            current.x1 = lengthMm(line.childText(QStringLiteral("X1")));
        if (line.has(QStringLiteral("Y1")))
            current.y1 = lengthMm(line.childText(QStringLiteral("Y1")));
        if (line.has(QStringLiteral("X2")))
            current.x2 = lengthMm(line.childText(QStringLiteral("X2")));
        if (line.has(QStringLiteral("Y2")))
            current.y2 = lengthMm(line.childText(QStringLiteral("Y2")));
        lines.append(current);
    }
    return lines;
}

QList<FoldLine> foldLinesOfRow(const ListRow &row)
{
    // Captures the axis and the whole list of positions, each of which needs its unit. Only the
    // first match in the notes counts.
    static const QRegularExpression notes(QStringLiteral("fold lines? ([xy])=((?:[0-9.]+(?:mm|in),?)+)"));
    static const QRegularExpression value(QStringLiteral("([0-9.]+)(mm|in)"));
    QList<FoldLine> lines;
    const QRegularExpressionMatch m = notes.match(row.value(QStringLiteral("notes")));
    if (!m.hasMatch())
        return lines;
    const double w = row.value(QStringLiteral("label_width_mm")).toDouble();
    const double h = row.value(QStringLiteral("label_height_mm")).toDouble();
    auto it = value.globalMatch(m.captured(2));
    while (it.hasNext()) {
        const QRegularExpressionMatch v = it.next();
        const double p = v.captured(1).toDouble() * (v.captured(2) == QLatin1String("in") ? 25.4 : 1.0);
        // An x position gives a line over the full height, a y position one over the full width.
        // With a height of 118, "x=8.5mm" gives (8.5, 0) to (8.5, 118).
        lines.append(m.captured(1) == QLatin1String("x") ? FoldLine{p, 0, p, h} : FoldLine{0, p, w, p});
    }
    return lines;
}

QList<Paper> readPapers(const XmlNode &root)
{
    QList<Paper> papers;
    for (const XmlNode &record : root.children) {
        Paper paper;
        paper.manufacturer = record.childText(QStringLiteral("Manufacturer"));
        paper.id = record.childText(QStringLiteral("ID"));
        paper.pageSize = record.childText(QStringLiteral("PageSize"));
        paper.pageWidth = lengthMm(record.childText(QStringLiteral("PageWidth")));
        paper.pageHeight = lengthMm(record.childText(QStringLiteral("PageHeight")));
        // The presence of the element decides; its text is not read.
        paper.directToDisc = record.has(QStringLiteral("DirectToDisc"));

        // Keeps each record's grid until all records are read, since expanding at once would put
        // copies between the records.
        struct Grid {
            Label label;
            int rows, columns;
            double hspace, vspace;
        };
        QList<Grid> grids;
        if (const XmlNode *labels = record.child(QStringLiteral("Labels"))) {
            for (const XmlNode &l : labels->children) {
                Label label;
                label.kind = l.childText(QStringLiteral("LabelType"));
                label.x = lengthMm(l.childText(QStringLiteral("LeftMargin")));
                label.y = lengthMm(l.childText(QStringLiteral("TopMargin")));
                if (l.has(QStringLiteral("Diameter"))) {
                    label.width = label.height = lengthMm(l.childText(QStringLiteral("Diameter")));
                } else {
                    label.width = lengthMm(l.childText(QStringLiteral("Width")));
                    label.height = lengthMm(l.childText(QStringLiteral("Height")));
                }
                label.hole = lengthMm(l.childText(QStringLiteral("HoleDiameter")));
                label.corner = lengthMm(l.childText(QStringLiteral("CornerRadius")));
                label.foldLines = readFoldLines(l.child(QStringLiteral("FoldLines")));
                paper.labels.append(label);
                grids.append({label, l.childText(QStringLiteral("Rows")).toInt(),
                              l.childText(QStringLiteral("Columns")).toInt(),
                              lengthMm(l.childText(QStringLiteral("HSpace"))),
                              lengthMm(l.childText(QStringLiteral("VSpace")))});
            }
        }
        for (const Grid &g : grids) {
            // Missing Rows or Columns read as 0, which leaves just the record's own label.
            if (g.rows <= 0 || g.columns <= 0)
                continue;
            for (int r = 0; r < g.rows; ++r) {
                for (int c = 0; c < g.columns; ++c) {
                    // The first cell is the record's label, already in the list.
                    if (r == 0 && c == 0)
                        continue;
                    Label copy = g.label;
                    // The step is the label plus the gap: with a width of 100 and an HSpace of 5,
                    // the third column lies 2 * 105 = 210 to the right. Fold lines need no shift,
                    // being relative to the label.
                    copy.x += c * (g.label.width + g.hspace);
                    copy.y += r * (g.label.height + g.vspace);
                    paper.labels.append(copy);
                }
            }
        }
        papers.append(paper);
    }
    return papers;
}

QList<ListRow> readList(const QString &fileName)
{
    QList<ListRow> rows;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream in(&file);
    const QStringList header = in.readLine().split(QLatin1Char('\t'));
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        ListRow row;
        // Runs over the header, so each row has every column: missing cells become empty, surplus
        // ones are dropped.
        for (int i = 0; i < header.size(); ++i)
            row.insert(header[i], i < cells.size() ? cells[i] : QString());
        rows.append(row);
    }
    return rows;
}

QStringList leftOutRows(const QString &notesFile)
{
    QStringList keys;
    QFile file(notesFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Deeper headings such as "### " do not match and leave the section open.
        if (line.startsWith(QLatin1String("## ")))
            inSection = line == QLatin1String("## Rows left out");
        if (!inSection || !line.startsWith(QLatin1Char('|')))
            continue;
        // Dropping the leading bar makes cells[0] the vendor. The column titles and the dashed
        // rule below them are skipped.
        const QStringList cells = line.mid(1).split(QLatin1Char('|'));
        if (cells.size() < 3 || cells[0].trimmed() == QLatin1String("vendor") || cells[0].contains(QLatin1String("---")))
            continue;
        // The key has to keep the form that sheets() in the test builds from a list row, or no row
        // would match.
        keys << cells[0].trimmed() + QLatin1Char('|') + cells[1].trimmed() + QLatin1Char('|') + cells[2].trimmed();
    }
    return keys;
}

QString sourcePath(const QString &relative)
{
    // LUMORA_SOURCE_DIR has to be defined as a string literal, because it is joined with "/" at
    // compile time.
    return QStringLiteral(LUMORA_SOURCE_DIR "/") + relative;
}

} // namespace formatsdata
