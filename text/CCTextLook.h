#pragma once

#include "text/CCTextAttributes.h"

#include <QHash>

#include <optional>

class QTextDocument;

// The look a text holder lends a text poured into it: the character and paragraph style of each
// data field the holder's text holds (the field's first run), and the style of the text around
// the fields (its first untagged run, or the first run without its tag). List markers lend none.
class CCTextLook
{
public:
    CCTextLook() = default;
    // The look of `holderText`; none for an empty text.
    explicit CCTextLook(const QTextDocument *holderText);

    // Whether the holder had any text (a holder without text lends no look).
    bool isEmpty() const { return !m_holds; }

    // Lays the look over `target`: its paragraph styles go, then each run keeps its own
    // attributes where the look names none and takes its field's style (the text around the
    // fields for a field the holder lacks), tag and list aside. Nothing changes with no look.
    void layOver(QTextDocument *target) const;

    // A run's format in the look: `own` with its field's character style merged in.
    QTextCharFormat styled(const QTextCharFormat &own) const;
    // The paragraph style every field and the text around them share, where they share one.
    std::optional<QTextBlockFormat> sharedParagraph() const;

private:
    const CCTextAttributes *styleFor(const QTextCharFormat &own) const;

    QHash<textTagAttribute, CCTextAttributes> m_fields;
    std::optional<CCTextAttributes> m_around;
    bool m_holds = false;
};
