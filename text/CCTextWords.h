#pragma once

#include "text/CCTextRange.h"

#include <QList>
#include <QString>

// The one word-boundary rule of text editing: word moves (Ctrl+Left and Ctrl+Right, deleting
// by word) and double clicks agree on where a word begins and ends.
//
// Boundaries are Unicode's word boundaries (QTextBoundaryFinder::Word), so "don't" and "3.14"
// are one word each. Runs of Chinese and Japanese (Han, kana) and of the scripts written
// without spaces between words (Thai, Lao, Khmer, Myanmar) are split by ICU's dictionary word
// breaks instead, so a run of ideographs becomes the words ICU finds in it.
namespace CCTextWords {

// One piece of a paragraph between two neighbouring boundaries. A word holds at least one
// letter, digit or symbol; spaces and punctuation between words are no word.
struct Segment
{
    int start = 0;
    int end = 0;
    bool word = false;
};

// The pieces of `paragraph`, in order, covering it whole (empty for an empty paragraph).
QList<Segment> segments(const QString &paragraph);

// Where a word move from `from` lands inside `paragraph`: the start of the next word (the end of
// the paragraph when no word follows), or the start of the word before `from` (0 when none).
int nextWordStart(const QString &paragraph, int from);
int previousWordStart(const QString &paragraph, int from);

// The word a double click at insertion point `at` selects: the word that starts there, else the
// one that ends there, else the piece (spaces, punctuation) that holds `at`.
CCTextRange wordAt(const QString &paragraph, int at);

} // namespace CCTextWords
