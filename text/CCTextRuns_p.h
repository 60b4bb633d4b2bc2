#pragma once

// Walking and changing the attribute runs of a text storage.

#include "text/CCTextAttributes.h"
#include "text/CCTextRange.h"

#include <QList>
#include <QTextDocument>

#include <functional>

namespace CCTextRuns {

struct Run
{
    CCTextRange range;
    QTextCharFormat character;
    QTextBlockFormat paragraph;
};

// The runs of `doc` in order. With `merge`, neighbouring runs with equal attributes (character
// format and paragraph style) form one run, across paragraph breaks; paragraph breaks belong to
// the run before them. Without it, one run per stored fragment.
QList<Run> runs(const QTextDocument *doc, bool merge = true);

// The run that holds character `index` (its longest extent when merged).
Run runAt(const QTextDocument *doc, int index, bool merge = true);
// The merged run that holds `within.location`, as far as `within` goes: its range reaches
// `within.end()` when the attributes hold through it. Only the paragraphs `within` meets are
// walked (a box's visible text in a long storage).
Run runAt(const QTextDocument *doc, const CCTextRange &within);

QTextCharFormat charFormatAt(const QTextDocument *doc, int index);
QTextBlockFormat blockFormatAt(const QTextDocument *doc, int index);

// The effective font of a format in `doc` (storage defaults filled in).
QFont effectiveFont(const QTextDocument *doc, const QTextCharFormat &f);

// Replaces (or merges) the character format of a range; paragraph marks inside it follow.
void setCharFormat(QTextDocument *doc, const CCTextRange &r, const QTextCharFormat &f);
void setCharFormatAll(QTextDocument *doc, const QTextCharFormat &f);
// Sets one property on a range.
void setProperty(QTextDocument *doc, const CCTextRange &r, int property, const QVariant &v);
// Run by run (stored fragments and paragraph marks): `change` edits each format in place.
void changeRuns(QTextDocument *doc, const CCTextRange &r, const std::function<void(QTextCharFormat &)> &change);
// The paragraph style of every paragraph that meets `r`.
void setBlockFormat(QTextDocument *doc, const CCTextRange &r, const QTextBlockFormat &f);
void changeBlocks(QTextDocument *doc, const CCTextRange &r, const std::function<void(QTextBlockFormat &)> &change);

// Replaces the whole content with plain text: a line break ("\n" or "\r\n") starts a new
// paragraph; with `attributes` every paragraph and character takes them. One edit block.
void setPlainText(QTextDocument *doc, const QString &text, const CCTextAttributes *attributes);

} // namespace CCTextRuns
