#include "text/CCTextAttributes.h"
#include "text/CCTextRuns_p.h"

#include <QTextBlock>
#include <QTextCursor>

namespace CCTextRuns {

namespace {

// The runs of the paragraphs from `first` up to `stop` (not included; an invalid one: to the end).
QList<Run> runsOfParagraphs(QTextBlock first, const QTextBlock &stop, bool merge)
{
    QList<Run> out;
    for (QTextBlock b = first; b.isValid() && b != stop; b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            Run r{{frag.position(), frag.length()}, frag.charFormat(), bf};
            if (merge && !out.isEmpty() && out.back().range.end() == r.range.location && CCText::sameFormat(out.back().character, r.character)
                && CCText::sameFormat(out.back().paragraph, r.paragraph))
                out.back().range.length += r.range.length;
            else
                out.append(r);
        }
        // The paragraph break joins the run before it.
        if (b.next().isValid()) {
            const int at = b.position() + b.length() - 1;
            if (!out.isEmpty() && out.back().range.end() == at)
                out.back().range.length += 1;
            else
                out.append({{at, 1}, b.charFormat(), bf});
        }
    }
    if (merge) {
        // Runs separated only by a paragraph break with equal attributes merge.
        QList<Run> merged;
        for (const Run &r : std::as_const(out)) {
            if (!merged.isEmpty() && merged.back().range.end() == r.range.location && CCText::sameFormat(merged.back().character, r.character)
                && CCText::sameFormat(merged.back().paragraph, r.paragraph))
                merged.back().range.length += r.range.length;
            else
                merged.append(r);
        }
        return merged;
    }
    return out;
}

} // namespace

QList<Run> runs(const QTextDocument *doc, bool merge)
{
    return doc ? runsOfParagraphs(doc->begin(), QTextBlock(), merge) : QList<Run>();
}

Run runAt(const QTextDocument *doc, const CCTextRange &within)
{
    if (!doc || within.location < 0)
        return runAt(doc, within.location);
    // The paragraphs that `within` meets; from the last one with text before an empty one, whose
    // break joins the run before it.
    QTextBlock first = doc->findBlock(within.location);
    if (!first.isValid())
        return runAt(doc, within.location);
    while (first.length() <= 1 && first.previous().isValid())
        first = first.previous();
    const QTextBlock last = doc->findBlock(qMax(within.location, within.end() - 1));
    const QList<Run> near = runsOfParagraphs(first, last.isValid() ? last.next() : QTextBlock(), true);
    for (const Run &r : near)
        if (r.range.contains(within.location))
            return r;
    return runAt(doc, within.location);
}

Run runAt(const QTextDocument *doc, int index, bool merge)
{
    const QList<Run> all = runs(doc, merge);
    for (const Run &r : all)
        if (r.range.contains(index))
            return r;
    if (!all.isEmpty() && index >= all.back().range.end())
        return all.back();
    return Run{{0, 0}, charFormatAt(doc, index), blockFormatAt(doc, index)};
}

QTextCharFormat charFormatAt(const QTextDocument *doc, int index)
{
    if (!doc)
        return {};
    const QTextBlock b = doc->findBlock(qMax(0, index));
    if (!b.isValid())
        return doc->lastBlock().charFormat();
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (frag.isValid() && index >= frag.position() && index < frag.position() + frag.length())
            return frag.charFormat();
    }
    // A paragraph break or an empty paragraph: the last run of the paragraph, else its mark.
    QTextCharFormat last = b.charFormat();
    for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().isValid())
            last = it.fragment().charFormat();
    return last;
}

QTextBlockFormat blockFormatAt(const QTextDocument *doc, int index)
{
    if (!doc)
        return {};
    const QTextBlock b = doc->findBlock(qMax(0, index));
    return b.isValid() ? b.blockFormat() : doc->lastBlock().blockFormat();
}

QFont effectiveFont(const QTextDocument *doc, const QTextCharFormat &f)
{
    const QFont base = doc ? doc->defaultFont() : CCText::defaultFont();
    return f.font().resolve(base);
}

static QTextCursor select(QTextDocument *doc, const CCTextRange &r)
{
    QTextCursor c(doc);
    const int len = CCText::length(doc);
    c.setPosition(qBound(0, r.location, len));
    c.setPosition(qBound(0, r.end(), len), QTextCursor::KeepAnchor);
    return c;
}

void setCharFormat(QTextDocument *doc, const CCTextRange &r, const QTextCharFormat &f)
{
    QTextCursor c = select(doc, r);
    c.setCharFormat(f);
}

void setCharFormatAll(QTextDocument *doc, const QTextCharFormat &f)
{
    QTextCursor c(doc);
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.setCharFormat(f);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextCursor bc(b);
        bc.setBlockCharFormat(f);
    }
    c.endEditBlock();
}

void setProperty(QTextDocument *doc, const CCTextRange &r, int property, const QVariant &v)
{
    QTextCharFormat f;
    f.setProperty(property, v);
    QTextCursor c = select(doc, r);
    c.mergeCharFormat(f);
}

namespace {

// Calls `visit` with each paragraph of `doc` that `r` meets, or, for an empty `r`, the one holding
// its place; from the first such paragraph to the last, not from the text's first (a run's
// paragraph changed in a list of thousands would otherwise walk all of them).
void forBlocksMeeting(QTextDocument *doc, const CCTextRange &r, const std::function<void(const QTextBlock &)> &visit)
{
    for (QTextBlock b = doc->findBlock(std::max(0, r.location)); b.isValid(); b = b.next()) {
        const CCTextRange br{b.position(), b.length()};
        if (r.isEmpty() ? !br.contains(r.location) : br.location >= r.end())
            break;
        if (r.isEmpty() || !br.intersected(r).isEmpty())
            visit(b);
    }
}

} // namespace

void changeRuns(QTextDocument *doc, const CCTextRange &r, const std::function<void(QTextCharFormat &)> &change)
{
    const QList<Run> all = runs(doc, false);
    QTextCursor c(doc);
    c.beginEditBlock();
    for (const Run &run : all) {
        const CCTextRange part = run.range.intersected(r);
        if (part.isEmpty())
            continue;
        QTextCharFormat f = run.character;
        change(f);
        QTextCursor rc = select(doc, part);
        rc.setCharFormat(f);
    }
    // Paragraph marks keep the typing style of their paragraph.
    forBlocksMeeting(doc, r, [&change](const QTextBlock &b) {
        QTextCharFormat f = b.charFormat();
        change(f);
        QTextCursor bc(b);
        bc.setBlockCharFormat(f);
    });
    c.endEditBlock();
}

void setBlockFormat(QTextDocument *doc, const CCTextRange &r, const QTextBlockFormat &f)
{
    QTextCursor c = select(doc, r);
    c.setBlockFormat(f);
}

void changeBlocks(QTextDocument *doc, const CCTextRange &r, const std::function<void(QTextBlockFormat &)> &change)
{
    QTextCursor c(doc);
    c.beginEditBlock();
    forBlocksMeeting(doc, r, [&change](const QTextBlock &b) {
        const QTextBlockFormat was = b.blockFormat();
        QTextBlockFormat f = was;
        change(f);
        // A paragraph the change leaves as it was is not set again (each setting is an edit of
        // the document, laid out anew).
        if (f == was)
            return;
        QTextCursor bc(b);
        bc.setBlockFormat(f);
    });
    c.endEditBlock();
}

void setPlainText(QTextDocument *doc, const QString &text, const CCTextAttributes *attributes)
{
    CCText::clearStorage(doc);
    QTextCursor c(doc);
    c.beginEditBlock();
    if (attributes) {
        c.setBlockFormat(attributes->paragraph);
        c.setBlockCharFormat(attributes->character);
    }
    const QStringList paragraphs = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) {
            if (attributes)
                c.insertBlock(attributes->paragraph, attributes->character);
            else
                c.insertBlock();
        }
        if (attributes)
            c.insertText(paragraphs[i], attributes->character);
        else
            c.insertText(paragraphs[i]);
    }
    c.endEditBlock();
}

} // namespace CCTextRuns
