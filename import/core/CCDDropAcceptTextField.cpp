/*
 * Keeps an import format as editable text in which a field or separator is a blue label whose
 * characters share one tag value in their character format. Labels enter through insertToken(),
 * which appendTextTag() uses for single fields and drops, and setTokens() for a whole format;
 * tokens() reads the document back fragment by fragment. Keys and mouse releases ask tagRangeAt()
 * for the label around a position, so as to treat it as a unit. After an edit the typing format is
 * reset, because text typed behind a label would otherwise take over its tag.
 */
#include "import/core/CCDDropAcceptTextField.h"

#include "import/core/CATextTags.h"
#include "import/core/CCImportMimeTypes.h"
#include "text/CCTextAttributes.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

#include <optional>

namespace {

// The tag occurrence of the character at `position` (before it: position - 1 is asked by the
// callers), or none.
std::optional<CCTextTagAttribute> tagOfCharacter(QTextDocument *document, int position)
{
    // The document counts its closing paragraph end as a character, so "abc" has four and only 0
    // to 2 can be asked about. A negative position, as Backspace gives at the very start, means no
    // tag.
    if (position < 0 || position >= document->characterCount() - 1)
        return std::nullopt;
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    // charFormat() reports the character before the cursor, hence the move to one past the asked
    // character.
    const QTextCharFormat format = cursor.charFormat();
    if (!CCText::hasTextTag(format))
        return std::nullopt;
    return CCText::textTag(format);
}

// Two plain characters don't match: both sides need a tag. This ends the loops in tagRangeAt(),
// also past the last character, where no bound is tested.
bool sameOccurrence(const std::optional<CCTextTagAttribute> &a, const std::optional<CCTextTagAttribute> &b)
{
    return a && b && *a == *b;
}

} // namespace

CCDDropAcceptTextField::CCDDropAcceptTextField(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("tokenField"));
    setAcceptRichText(false);
    setAcceptDrops(true);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    CCText::prepareStorage(document());
    setFixedHeight(fontMetrics().height() * 3 + 12);
}

void CCDDropAcceptTextField::insertToken(QTextCursor &cursor, const CCDFormatToken &token)
{
    if (token.isText()) {
        cursor.insertText(token.text, QTextCharFormat());
        return;
    }
    QTextCharFormat format;
    format.setForeground(Qt::blue);
    format.setFontUnderline(false);
    CCText::setTextTag(format, CCTextTagAttribute(token.tag));
    // A blank would be invisible as a label, so it shows as an open box; the other separators show
    // their glyph and fields their label from the tag table.
    const QString label = token.tag < 0 ? CCDFormatTokens::separatorGlyph(token.tag) == QLatin1String(" ")
                                              ? QStringLiteral("\u2423")
                                              : CCDFormatTokens::separatorGlyph(token.tag)
                                        : CATextTags::labelForTextTagAttribute(token.tag);
    // The tag is carried by characters, so an empty label would insert nothing and lose the token;
    // the "?" keeps it.
    cursor.insertText(label.isEmpty() ? QStringLiteral("?") : label, format);
}

void CCDDropAcceptTextField::appendTextTag(int tag)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    insertToken(cursor, CCDFormatToken::field(tag));
    resetTypingAttributes();
    Q_EMIT dropFieldChanged();
}

QList<CCDFormatToken> CCDDropAcceptTextField::tokens() const
{
    QList<CCDFormatToken> result;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // A paragraph break has no fragment, so it is put back as a line break in literal text.
        // Text that follows joins it: "a", Enter, "b" gives the tokens "a" and "\nb".
        if (block != document()->begin())
            result << CCDFormatToken::literal(QStringLiteral("\n"));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (CCText::hasTextTag(format)) {
                // Each tag is one fragment: every appended tag is an occurrence of its own.
                result << CCDFormatToken::field(CCText::textTag(format).tag());
            } else if (!result.isEmpty() && result.last().isText()) {
                result.last().text += fragment.text();
            } else {
                result << CCDFormatToken::literal(fragment.text());
            }
        }
    }
    return result;
}

void CCDDropAcceptTextField::setTokens(const QList<CCDFormatToken> &tokens)
{
    // The widget's signals stay blocked until the method returns, so loading a format isn't
    // reported as an edit.
    const QSignalBlocker block(this);
    clear();
    CCText::prepareStorage(document());
    QTextCursor cursor(document());
    for (const CCDFormatToken &token : tokens)
        insertToken(cursor, token);
    resetTypingAttributes();
}

std::pair<int, int> CCDDropAcceptTextField::tagRangeAt(int position) const
{
    QTextDocument *doc = document();
    const std::optional<CCTextTagAttribute> tag = tagOfCharacter(doc, position);
    if (!tag)
        return {-1, -1};
    int start = position, end = position + 1;
    while (start > 0 && sameOccurrence(tagOfCharacter(doc, start - 1), tag))
        --start;
    while (sameOccurrence(tagOfCharacter(doc, end), tag))
        ++end;
    return {start, end};
}

void CCDDropAcceptTextField::resetTypingAttributes()
{
    // With a selection, setCurrentCharFormat() would reformat the selected text and strip the tags
    // from it.
    if (!textCursor().hasSelection())
        setCurrentCharFormat(QTextCharFormat());
}

void CCDDropAcceptTextField::keyPressEvent(QKeyEvent *event)
{
    QTextCursor cursor = textCursor();
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && !cursor.hasSelection()) {
        const bool back = event->key() == Qt::Key_Backspace;
        const int at = back ? cursor.position() - 1 : cursor.position();
        const auto [start, end] = tagRangeAt(at);
        if (start >= 0) {
            // With a label on 5 to 10, Backspace at 10 looks at character 9 and Delete at 5 looks
            // at character 5; both then select 5 to 10. The old caret is read from textCursor()
            // because `cursor` has already moved.
            cursor.setPosition(back ? start : cursor.position());
            cursor.setPosition(back ? textCursor().position() : end, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            setTextCursor(cursor);
            resetTypingAttributes();
            Q_EMIT dropFieldChanged();
            return;
        }
    }
    // Typed text never carries a tag, even right after one.
    if (!event->text().isEmpty() && !cursor.hasSelection())
        setCurrentCharFormat(QTextCharFormat());
    QTextEdit::keyPressEvent(event);
    resetTypingAttributes();
    if (!event->text().isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        Q_EMIT dropFieldChanged();
}

// Grows the selection at both ends to whole labels. With a label on 5 to 10 and plain text around
// it, a click at 7 selects 5 to 10 and a drag from 3 to 7 selects 3 to 10, while a bare caret at 5
// or 10 stays where it is.
void CCDDropAcceptTextField::snapSelection()
{
    QTextCursor cursor = textCursor();
    int start = cursor.selectionStart(), end = cursor.selectionEnd();
    const auto [s0, e0] = tagRangeAt(start);
    if (s0 >= 0 && !(start == end && start == s0))
        start = s0;
    if (end > start || s0 >= 0) {
        // The end is exclusive, so the character before it decides: a selection that stops at a
        // label's left edge doesn't take that label in.
        const auto [s1, e1] = tagRangeAt(end > start ? end - 1 : end);
        if (s1 >= 0 && !(start == end && end == s1))
            end = std::max(end, e1);
    }
    if (start != cursor.selectionStart() || end != cursor.selectionEnd()) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
    resetTypingAttributes();
}

void CCDDropAcceptTextField::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    snapSelection();
}

bool CCDDropAcceptTextField::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText() && !source->hasFormat(CCImportMimeTypes::kTagList);
}

void CCDDropAcceptTextField::insertFromMimeData(const QMimeData *source)
{
    // Pasted text is plain text: tags come only from this program's own drags.
    if (source && source->hasText())
        textCursor().insertText(source->text(), QTextCharFormat());
    resetTypingAttributes();
    Q_EMIT dropFieldChanged();
}

void CCDDropAcceptTextField::dragEnterEvent(QDragEnterEvent *event)
{
    // source() is set only for drags begun in this program, so a tag list from another one is
    // ignored.
    if (event->mimeData()->hasFormat(CCImportMimeTypes::kTagList)) {
        if (event->source())
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void CCDDropAcceptTextField::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(CCImportMimeTypes::kTagList)) {
        if (event->source())
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    QTextEdit::dragMoveEvent(event);
}

void CCDDropAcceptTextField::dropEvent(QDropEvent *event)
{
    if (event->mimeData()->hasFormat(CCImportMimeTypes::kTagList)) {
        // Only drags of this program; their data are checked whole.
        const std::optional<QList<int>> tags = event->source()
            ? CCImportMimeTypes::decodeTagList(event->mimeData()->data(CCImportMimeTypes::kTagList))
            : std::nullopt;
        if (!tags) {
            event->ignore();
            return;
        }
        // Tags go to the end of the text, not to the drop point, and each emits its own
        // dropFieldChanged(): three tags, three signals.
        for (int tag : *tags)
            appendTextTag(tag);
        event->acceptProposedAction();
        return;
    }
    QTextEdit::dropEvent(event);
}
