#pragma once

#include "text/CCTextTagAttribute.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

class CCTextLook;
class QTextCharFormat;
class QTextDocument;

// Records formatted as plain text and the runs of it that carry a field's tag: what the
// document of the record formatter holds, made without editing a document. The records view
// draws it as it stands; a document is made of it only where one is needed (a drag, a pour).
struct CCDTaggedText
{
    // Positions in the text count characters in 32 bits (a formatted list stays far below 4G
    // characters), so that a list of many records keeps its runs small.
    using Position = quint32;
    struct Run
    {
        Position start = 0;
        Position length = 0;
        textTagAttribute tag = 0;
        // The second of two runs of one field side by side: it carries a tag of its own.
        bool second = false;
    };
    QString text;
    // The tagged runs, in text order; the rest of the text carries no tag.
    std::vector<Run> runs;
    // Where each record after the first and each delimiter begins (the records view sizes
    // its list of lines by them).
    std::vector<Position> breaks;

    // Room for that many runs and breaks, its pages faulted in at once (a long list's runs are
    // megabytes of fresh memory, each page of which would otherwise fault as it is written).
    void reserveRoom(std::size_t runCount, std::size_t breakCount);

    // The document: the text with each run in a format carrying its tag (runs of one field
    // share one tag unless side by side).
    std::unique_ptr<QTextDocument> toDocument() const;
    // The same with `plain` merged into the format of every character (the text as it would
    // be after selecting all of it and merging `plain` into its formats, made in one go).
    std::unique_ptr<QTextDocument> toDocument(const QTextCharFormat &plain) const;
    // The same written into `document`, which is empty (its undo setting is kept).
    void writeInto(QTextDocument *document, const QTextCharFormat &plain) const;

    // The formats of the runs in one document, each tag's made once: parts of the text written
    // one after another with them carry the same tags as the text written at once.
    struct RunFormats
    {
        explicit RunFormats(const QTextCharFormat &plain);
        // The same in a text holder's look: each run as the look styles it, and each paragraph
        // break in the format of the character before it, as the look laid over the text
        // written at once leaves them.
        RunFormats(const QTextCharFormat &plain, const CCTextLook &look);
        ~RunFormats();
        const QTextCharFormat &plain() const;
        const CCTextLook *look() const;
        // In a look, the format of a paragraph break outside the fields after a character in
        // `before` (or, opening the text, in a text beginning in `before`).
        QTextCharFormat breakAfter(const QTextCharFormat &before, bool opensText = false) const;
        const QTextCharFormat &tagged(const Run &run);

    private:
        struct Formats;
        std::unique_ptr<Formats> d;
    };
    // Writes characters [from, to) of the text at the end of `document`, which holds the
    // characters before `from` as written with `formats` (its undo setting is kept). A part
    // does not end between a carriage return and the line feed after it.
    void writePart(QTextDocument *document, RunFormats &formats, Position from, Position to) const;
};
