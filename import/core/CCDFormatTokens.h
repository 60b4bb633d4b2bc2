#pragma once

#include <QList>
#include <QString>

// The tokens of a custom import format: a field of the text-tag table (its number), one of the
// four separators (-1 blank, -2 tab, -3 no-break space, -4 line break) or literal text.
struct CCDFormatToken
{
    int tag = 0; // 0: literal text
    QString text;

    static CCDFormatToken field(int tag) { return {tag, QString()}; }
    static CCDFormatToken literal(const QString &text) { return {0, text}; }
    bool isText() const { return tag == 0; }
    friend bool operator==(const CCDFormatToken &a, const CCDFormatToken &b) { return a.tag == b.tag && a.text == b.text; }
};

namespace CCDFormatTokens {

// A format text cut into tokens: "#" and a known specifier give a field token (the grouping
// code "#GP" gives none: it sets `grouping`), a "#" before an unknown code is dropped and the
// code stays as text, and the separators within literal text become separator tokens.
QList<CCDFormatToken> fromFormatString(const QString &format, bool *grouping = nullptr);
// Tokens back to a format text, "#GP" first when `grouping`.
QString toFormatString(const QList<CCDFormatToken> &tokens, bool grouping);
// The character a separator is written as in a format (" ", "\t", no-break space, "\n").
QString separatorCharacter(int tag);
// How a separator is shown in the token field (blank, arrow, bottom bracket, pilcrow).
QString separatorGlyph(int tag);
// "Space", "Tab", "No-Break Space", "Line Break" (translated).
QString separatorLabel(int tag);
// The label of a token as the editor shows it.
QString tokenLabel(const CCDFormatToken &token);

} // namespace CCDFormatTokens
