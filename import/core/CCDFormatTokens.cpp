/*
 * Cuts a format text into fields, separators and literal text, writes such tokens back as a format
 * text, and gives the separators their characters, glyphs and names. fromFormatString() splits at
 * "#" and hands whatever isn't a code to appendLiteral(), which separates it further;
 * toFormatString() writes the tokens out in turn. Grouping travels as a flag beside the tokens
 * that are read, not as one of them.
 */
#include "import/core/CCDFormatTokens.h"

#include "foundation/FTBundle.h"
#include "import/core/CATextTags.h"

namespace CCDFormatTokens {

namespace {

// Literal text split at line breaks, then no-break spaces, tabs and blanks, with a separator
// token between neighbouring parts.
void appendLiteral(QList<CCDFormatToken> &tokens, const QString &text, int level = 0)
{
    static const int order[] = {-4, -3, -2, -1};
    if (level == 4) {
        // Neighbouring texts are one token.
        if (!text.isEmpty() && !tokens.isEmpty() && tokens.last().isText())
            tokens.last().text += text;
        else if (!text.isEmpty())
            tokens << CCDFormatToken::literal(text);
        return;
    }
    // Each level splits by one separator and hands the parts to the next, so level 4 gets text
    // free of all four: "a, b" becomes "a,", -1, "b". Two blanks in a row give two -1 tokens, as
    // the empty parts add nothing.
    const int tag = order[level];
    const QStringList parts = text.split(separatorCharacter(tag));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            tokens << CCDFormatToken::field(tag);
        appendLiteral(tokens, parts.at(i), level + 1);
    }
}

} // namespace

QString separatorCharacter(int tag)
{
    switch (tag) {
    case -1: return QStringLiteral(" ");
    case -2: return QStringLiteral("\t");
    case -3: return QString(QChar(0x00A0));
    case -4: return QStringLiteral("\n");
    default: return QString();
    }
}

QString separatorGlyph(int tag)
{
    switch (tag) {
    // The token field's insertToken() tests for this blank and shows a visible mark instead.
    case -1: return QStringLiteral(" ");
    case -2: return QString(QChar(0x2192));
    case -3: return QString(QChar(0x23B5));
    case -4: return QString(QChar(0x00B6));
    default: return QString();
    }
}

QString separatorLabel(int tag)
{
    switch (tag) {
    case -1: return FTLocalizedString("Space", "vosk");
    case -2: return FTLocalizedString("Tab", "vosk");
    case -3: return FTLocalizedString("No-Break Space", "vosk");
    case -4: return FTLocalizedString("Line Break", "vosk");
    default: return QString();
    }
}

QString tokenLabel(const CCDFormatToken &token)
{
    if (token.isText())
        return token.text;
    if (token.tag < 0)
        return separatorLabel(token.tag);
    return CATextTags::labelForTextTagAttribute(token.tag);
}

QList<CCDFormatToken> fromFormatString(const QString &format, bool *grouping)
{
    if (grouping)
        *grouping = false;
    QList<CCDFormatToken> tokens;
    const QStringList pieces = format.split(QLatin1Char('#'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces.at(i);
        if (i == 0) {
            // What stands before the first "#" can't be a code, even if it reads like one.
            appendLiteral(tokens, piece);
            continue;
        }
        // A code is the two characters after "#"; a shorter piece counts as unknown, so "#x"
        // leaves "x" as text.
        const textTagAttribute tag = piece.size() >= 2 ? CATextTags::textTagAttributeFromFormatSpecifier(piece.left(2)) : 0;
        if (tag == 0) {
            appendLiteral(tokens, piece);
            continue;
        }
        if (tag == 23) {
            if (grouping)
                *grouping = true;
        } else {
            tokens << CCDFormatToken::field(tag);
        }
        appendLiteral(tokens, piece.mid(2));
    }
    return tokens;
}

QString toFormatString(const QList<CCDFormatToken> &tokens, bool grouping)
{
    // Grouping is written first wherever it stood when read; a token 23 is skipped below, so the
    // flag alone decides.
    QString format = grouping ? QStringLiteral("#GP") : QString();
    for (const CCDFormatToken &token : tokens) {
        if (token.isText())
            format += token.text;
        else if (token.tag < 0)
            format += separatorCharacter(token.tag);
        else if (token.tag != 23)
            format += CATextTags::formatSpecifierFromTextTagAttribute(token.tag);
    }
    return format;
}

} // namespace CCDFormatTokens
