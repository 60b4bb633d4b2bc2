// Style operations and queries of text blocks: Format menu, inspector, data fields.

#include "text/CDDTextBlock.h"

#include "foundation/CCEnvironment.h"
#include "platform/UndoManager.h"

#include "text/CCLayoutManager.h"
#include "text/CCParagraphSpacing_p.h"
#include "text/CCTextBlockEditor.h"
#include "text/CCTextExtContainer.h"
#include "text/CCTextLook.h"
#include "text/CCTextRuns_p.h"

#include <QDebug>
#include <QHash>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>

namespace {
// Reads and changes the look of a text block's document: character formats, paragraph formats and
// the tags that mark data fields. Character changes that treat each run alike pass through
// applyToRuns(), which hands a run's format to a callback and can narrow the work to the
// highlighted field, with tag 0 standing for no field. Paragraph changes go to CCTextRuns with a
// range or a single position inside the paragraph. The highlighted field and the hyphenation
// factor are kept in the layout manager, not in the document. Operations that end in
// invalidateVTextLayout() have the text laid out anew.
textTagAttribute tagOf(const QTextCharFormat &f)
{
    return CCText::hasTextTag(f) ? CCText::textTag(f).tag() : 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Helpers

int CDDTextBlock::queryIndex() const
{
    // Outside editing the first character answers for the whole box.
    if (!isEditing())
        return 0;
    const int n = CCText::length(shownStorage());
    const int i = m_editor->selectedRange().location;
    // A caret at the end has no character after it, so the last one is used: with 5 characters,
    // caret 5 gives index 4. An empty text gives 0, which is no valid character, so callers test
    // for emptiness before they read.
    return i >= n ? qMax(0, n - 1) : i;
}

// Calls change on the format of each run, or only on the runs of the highlighted field when
// onlyHighlighted is set. If no field is highlighted the filter falls away and the whole text
// changes, so passing true can have either effect. With a null or empty document change is not
// called.
void CDDTextBlock::applyToRuns(const std::function<void(QTextCharFormat &)> &change, bool onlyHighlighted)
{
    QTextDocument *s = textStorage();
    if (!s || s->isEmpty())
        return;
    const textTagAttribute field = onlyHighlighted ? GetHighlightedDataField() : 0;
    CCTextRuns::changeRuns(s, {0, CCText::length(s) + 1}, [&](QTextCharFormat &f) {
        if (field == 0 || tagOf(f) == field)
            change(f);
    });
}

void CDDTextBlock::applyToFontRuns(const std::function<QFont(const QFont &)> &change, bool onlyHighlighted)
{
    QTextDocument *s = textStorage();
    // FontPropertiesAll writes all the properties of the new font, so a run that took its family
    // or size from a default carries its own afterwards. A null document does no harm to the
    // callback, because applyToRuns() returns before calling it.
    applyToRuns([&](QTextCharFormat &f) { f.setFont(change(CCTextRuns::effectiveFont(s, f)), QTextCharFormat::FontPropertiesAll); },
                onlyHighlighted);
}

// ---------------------------------------------------------------------------------------------
// Data fields and anchoring

void CDDTextBlock::copyAttributesToString(QTextDocument *target) const
{
    if (!target) {
        qWarning("Attempt to set attribs to not mutable string!");
        return;
    }
    textLook().layOver(target);
}

CCTextLook CDDTextBlock::textLook() const
{
    return CCTextLook(textStorage());
}

// Gives the tags as decimal strings, each once, in the order of their first appearance. A field
// split into several runs, say by a bold word, is therefore listed a single time.
QStringList CDDTextBlock::containDataFields() const
{
    QStringList out;
    QTextDocument *s = textStorage();
    if (!s || s->isEmpty())
        return out;
    for (const CCTextRuns::Run &run : CCTextRuns::runs(s, false)) {
        if (!CCText::hasTextTag(run.character))
            continue;
        const QString key = QString::number(CCText::textTag(run.character).tag());
        if (!out.contains(key))
            out.append(key);
    }
    return out;
}

void CDDTextBlock::AnchorText(void *)
{
    QTextDocument *s = textStorage();
    if (!s || s->isEmpty() || !isEditing())
        return;
    const CCTextRange sel = m_editor->selectedRange();
    if (sel.isEmpty())
        return;
    // The first selected character decides for the whole selection. If it is anchored and the rest
    // is not, the property comes off everywhere; in the reverse case it is set everywhere, so a
    // mixed selection always ends up uniform.
    const bool anchored = CCTextRuns::charFormatAt(s, sel.location).property(CCTextProperty::AnchorText).toBool();
    CCTextRuns::changeRuns(s, sel, [anchored](QTextCharFormat &f) {
        if (anchored)
            f.clearProperty(CCTextProperty::AnchorText);
        else
            f.setProperty(CCTextProperty::AnchorText, true);
    });
}

// The choice is kept by the layout manager, so without one it is dropped and
// GetHighlightedDataField() goes on returning 0.
void CDDTextBlock::SetHighlightedDataField(textTagAttribute t)
{
    if (CCLayoutManager *lm = layoutManager())
        lm->setHighlightedDataField(t);
}

// A result of 0 means that no field is highlighted, which applyToRuns() takes as leave to change
// the whole text.
textTagAttribute CDDTextBlock::GetHighlightedDataField() const
{
    CCLayoutManager *lm = layoutManager();
    return lm ? lm->getHighlightedDataField() : 0;
}

// ---------------------------------------------------------------------------------------------
// Queries
//
// They read the characters the box shows or its first one (or, while editing, the selection), so
// they read the text as it stands: a rest still to come is not waited for.

CCTextAttributes CDDTextBlock::GetFontAttr(bool *mixed) const
{
    QTextDocument *s = shownStorage();
    const CCTextRange range = characterRange();
    if (!s || range.isEmpty())
        return {};
    const CCTextRuns::Run run = CCTextRuns::runAt(s, range);
    // The range is mixed when its first run stops short of its end, for example a run of 4
    // characters in a range of 10. The flag is only ever raised here, so the caller sets it to
    // false beforehand.
    if (mixed && run.range.end() < range.end())
        *mixed = true;
    return {run.character, run.paragraph};
}

QFont CDDTextBlock::GetFont(bool *mixed) const
{
    QTextDocument *s = shownStorage();
    if (isEditing()) {
        if (mixed)
            *mixed = false;
        const QTextCharFormat f = m_editor->typingAttributes().character;
        // While editing, the answer is the font the next typed character would get, whatever the
        // selection holds. Typing attributes with neither a family nor a point size yield a
        // default-constructed QFont.
        return f.hasProperty(QTextFormat::FontFamilies) || f.hasProperty(QTextFormat::FontPointSize) ? f.font() : QFont();
    }
    const CCTextRange range = characterRange();
    if (s && !range.isEmpty()) {
        const CCTextRuns::Run run = CCTextRuns::runAt(s, range);
        if (mixed && run.range.end() < range.end())
            *mixed = true;
        return CCTextRuns::effectiveFont(s, run.character);
    }
    return CCEnvironment::defaultFont();
}

// Returns a pointer to the block's own cached colour, not a new object: the next call may
// overwrite it, so a caller that needs the value for longer copies it. Null means that there is a
// selection and no single colour is reported.
const CDDColor *CDDTextBlock::getTextColor()
{
    // The colour of the first character (or of the highlighted field's runs, in the whole text).
    QTextDocument *s = GetHighlightedDataField() ? textStorage() : shownStorage();
    // With no text to read, the colour found by the previous query is returned unchanged.
    if (!s || s->isEmpty())
        return &_textColorCash;
    if (IsHaveSelect())
        return nullptr;
    QTextCharFormat f;
    bool found = false;
    if (const textTagAttribute field = GetHighlightedDataField()) {
        // The loop runs on after a match, so when the field has several runs the last of them
        // supplies the colour.
        for (const CCTextRuns::Run &run : CCTextRuns::runs(s, false)) {
            if (tagOf(run.character) == field) {
                f = run.character;
                found = true;
            }
        }
    } else {
        f = CCTextRuns::charFormatAt(s, queryIndex());
        found = true;
    }
    // Text without a foreground of its own, or with an empty brush, counts as black.
    if (found && f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        _textColorCash = CDDColor(f.foreground().color());
    else
        _textColorCash = CDDColor(QColor(Qt::black));
    return &_textColorCash;
}

textAlignment CDDTextBlock::GetAlignment() const
{
    QTextDocument *s = shownStorage();
    if (!s || s->isEmpty())
        return textAlignment(0);
    const QTextBlockFormat f = CCTextRuns::blockFormatAt(s, queryIndex());
    // 255 reports that the paragraph sets no alignment itself. While editing this case is not
    // singled out: Qt's alignment() then gives left as its default.
    if (!isEditing() && !f.hasProperty(QTextFormat::BlockAlignment))
        return textAlignment(255);
    return getTextAlignment(f.alignment());
}

float CDDTextBlock::GetParagraphSpacing(paragraphSpacingType t) const
{
    QTextDocument *s = shownStorage();
    if (!s || s->isEmpty())
        return 0;
    int i = 0;
    if (isEditing()) {
        i = m_editor->selectedRange().location;
        // Unlike queryIndex(), a caret at the end is not moved back to the last character; the
        // spacing is reported as 0.
        if (i >= CCText::length(s))
            return 0;
    }
    return CCText::paragraphSpacing(CCTextRuns::blockFormatAt(s, i), t);
}

float CDDTextBlock::GetSpacingCharacter() const
{
    QTextDocument *s = shownStorage();
    if (!s || s->isEmpty())
        return 0;
    return float(CCText::kern(CCTextRuns::charFormatAt(s, queryIndex())));
}

bool CDDTextBlock::IsHyphenation() const
{
    CCLayoutManager *lm = layoutManager();
    // SetHyphenation() writes 1 or 0, so the threshold only has to separate those two, with room
    // for small factors that count as off.
    return lm && lm->hyphenationFactor() >= 0.05f;
}

// ---------------------------------------------------------------------------------------------
// Style operations

void CDDTextBlock::SetFontAttr(const CCTextAttributes *attrs, bool)
{
    QTextDocument *s = textStorage();
    if (!attrs || !s || s->isEmpty())
        return;
    // The attributes replace those of the text: the characters' and the paragraphs' alike.
    if (isEditing()) {
        UndoManager *undo = m_editor->undoManager();
        // The old formats are copied before the paragraph is changed, and the undo step holds them
        // by value. Only the first character's format is kept, so undoing a change to a paragraph
        // of mixed formatting gives it one uniform format. The step addresses the paragraph by
        // position, which holds because changing formats moves no characters.
        for (const CCTextRange &p : paragraphsRangeForSelection()) {
            // The paragraph gets back the attributes of its first character on undo.
            const QTextCharFormat first = CCTextRuns::charFormatAt(s, p.location);
            const QTextBlockFormat paragraph = CCTextRuns::blockFormatAt(s, p.location);
            // The undo step can outlive the document; the guarded pointer turns null when the
            // document is deleted, and the step then does nothing.
            QPointer<QTextDocument> guard(s);
            if (undo)
                undo->registerUndo(s, [guard, p, first, paragraph]() {
                    if (!guard)
                        return;
                    CCTextRuns::setCharFormat(guard, p, first);
                    CCTextRuns::setBlockFormat(guard, {p.location, 0}, paragraph);
                });
            CCTextRuns::setCharFormat(s, p, attrs->character);
            CCTextRuns::setBlockFormat(s, {p.location, 0}, attrs->paragraph);
        }
    } else {
        CCTextRuns::setCharFormatAll(s, attrs->character);
        CCTextRuns::setBlockFormat(s, {0, CCText::length(s) + 1}, attrs->paragraph);
    }
    invalidateVTextLayout();
}

void CDDTextBlock::SetFontAttr(const std::function<CCTextAttributes(const CCTextAttributes &)> &convert, bool keepColor)
{
    QTextDocument *s = textStorage();
    if (!convert || !s || s->isEmpty())
        return;
    // Taken before the loop, since the first pass already rewrites this character. With keepColor,
    // a run whose converted format has a colour gets the one the text began with, not the colour
    // that run had itself.
    const QTextCharFormat first = CCTextRuns::charFormatAt(s, 0);
    for (const CCTextRuns::Run &run : CCTextRuns::runs(s, true)) {
        CCTextAttributes converted = convert({run.character, run.paragraph});
        if (keepColor && converted.character.hasProperty(QTextFormat::ForegroundBrush))
            converted.character.setForeground(first.foreground());
        CCTextRuns::setCharFormat(s, run.range, converted.character);
        CCTextRuns::setBlockFormat(s, run.range, converted.paragraph);
    }
    invalidateVTextLayout();
}

void CDDTextBlock::SetFont(const QFont &font)
{
    // Replaces the font outright, size and weight included, but only in the highlighted field if
    // there is one. The size functions below pass false and so reach the whole text regardless of
    // the field.
    applyToFontRuns([&font](const QFont &) { return font; }, true);
    invalidateVTextLayout();
}

void CDDTextBlock::SetFont(const std::function<QFont(const QFont &)> &convert)
{
    if (!convert)
        return;
    applyToFontRuns(convert, true);
    invalidateVTextLayout();
}

void CDDTextBlock::SetFontSize(const std::function<QFont(const QFont &, double)> &convert, double size)
{
    if (!convert)
        return;
    applyToFontRuns([&](const QFont &f) { return convert(f, size); }, false);
    invalidateVTextLayout();
}

void CDDTextBlock::ChangeFontSize(const std::function<QFont(const QFont &, double)> &convert, double delta)
{
    if (!convert)
        return;
    // Each run grows from its own size, so differences survive: runs of 10 and 14 points with a
    // delta of 2 become 12 and 16. This relies on fonts sized in points, as pointSizeF() is -1 for
    // one sized in pixels.
    applyToFontRuns([&](const QFont &f) { return convert(f, f.pointSizeF() + delta); }, false);
    invalidateVTextLayout();
}

void CDDTextBlock::setBold(bool on)
{
    applyToRuns([on](QTextCharFormat &f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); }, false);
    invalidateVTextLayout();
}

void CDDTextBlock::setItalic(bool on)
{
    applyToRuns([on](QTextCharFormat &f) { f.setFontItalic(on); }, false);
    invalidateVTextLayout();
}

void CDDTextBlock::underline()
{
    QTextDocument *s = textStorage();
    if (!s || s->isEmpty())
        return;
    // The first character sets the direction for the whole text, so text that is partly underlined
    // becomes uniform on the first call.
    const bool on = !CCTextRuns::charFormatAt(s, 0).fontUnderline();
    applyToRuns([on](QTextCharFormat &f) { f.setFontUnderline(on); }, false);
    invalidateVTextLayout();
}

void CDDTextBlock::outline()
{
    QTextDocument *s = textStorage();
    if (!s || s->isEmpty())
        return;
    // Toggles like underline(): any stroke width other than 0 on the first character counts as
    // outlined and goes back to 0 for the whole text.
    const double w = CCText::strokeWidth(CCTextRuns::charFormatAt(s, 0)) == 0 ? 3.0 : 0.0;
    applyToRuns([w](QTextCharFormat &f) { f.setProperty(CCTextProperty::StrokeWidth, w); }, false);
    invalidateVTextLayout();
}

void CDDTextBlock::setBaseline(float b)
{
    applyToRuns([b](QTextCharFormat &f) { f.setProperty(CCTextProperty::BaselineOffset, double(b)); }, false);
}

void CDDTextBlock::changeBaseline(double d)
{
    // The shift adds to each run's own offset, so offsets 0 and 3 with d = 1 become 1 and 4,
    // whereas setBaseline() levels them.
    applyToRuns([d](QTextCharFormat &f) { f.setProperty(CCTextProperty::BaselineOffset, CCText::baselineOffset(f) + d); }, false);
    invalidateVTextLayout();
}

void CDDTextBlock::setTextColor(const CDDColor &c)
{
    applyToRuns([&c](QTextCharFormat &f) { f.setForeground(c.color()); }, true);
    invalidateVTextLayout();
}

void CDDTextBlock::setBackColor(const CDDColor *c)
{
    applyToRuns(
        [c](QTextCharFormat &f) {
            // Null removes the background property instead of painting some neutral colour.
            if (c)
                f.setBackground(c->color());
            else
                f.clearBackground();
        },
        true);
}

void CDDTextBlock::SetSpacingCharacter(float k)
{
    QTextDocument *s = textStorage();
    if (!s || s->isEmpty())
        return;
    CCTextRange r{0, CCText::length(s)};
    if (isEditing()) {
        r = m_editor->selectedRange();
        if (r.isEmpty()) {
            // The word at the caret, with the space before it.
            const QString text = CCText::plainText(s);
            const int c = r.location;
            // In "one two six" with the caret at 5, the search back from 4 finds the space at 3
            // and the search forward finds the one at 7, giving {3, 4}, " two". The test c > 0
            // matters because lastIndexOf() takes a start of -1 as the last character and would
            // search the whole text. No space before the caret means the range starts at 0.
            const int from = c > 0 ? qMax(0, int(text.lastIndexOf(u' ', c - 1))) : 0;
            int to = int(text.indexOf(u' ', c));
            if (to < 0)
                to = int(text.size());
            r = {from, to - from};
        }
    }
    CCTextRuns::setProperty(s, r, CCTextProperty::Kern, double(k));
    invalidateVTextLayout();
}

void CDDTextBlock::SetParagraphSpacing(paragraphSpacingType t, float v)
{
    QTextDocument *s = textStorage();
    if (!s || s->isEmpty())
        return;
    const QList<CCTextRange> ps = isEditing() ? paragraphsRangeForSelection() : paragraphsRangeForRange({0, CCText::length(s)});
    for (const CCTextRange &p : ps) {
        // An empty range at the paragraph's start is enough to address it, since spacing belongs
        // to the paragraph and not to its characters.
        CCTextRuns::changeBlocks(s, {p.location, 0}, [t, v](QTextBlockFormat &f) { CCText::setParagraphSpacing(f, t, v); });
    }
    invalidateVTextLayout();
}

void CDDTextBlock::SetAlignment(textAlignment a)
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
    if (isEditing()) {
        CCTextRange r = m_editor->selectedRange();
        // Values 0 to 2 are applied as they are. Of the others only 4 is kept apart while editing,
        // so 255, which GetAlignment() returns for an unset alignment, ends up as left.
        if (a <= 2) {
            // Left, centred, right: the editor's own commands on the selected paragraphs.
            const Qt::Alignment qa = getNSTextAlignment(a);
            CCTextRuns::changeBlocks(s, r, [qa](QTextBlockFormat &f) { f.setAlignment(qa); });
            return;
        }
        // Justified for 4, left for every other value; an empty paragraph at the insertion
        // point first gets a space to hold the style.
        const Qt::Alignment v = a == 4 ? getNSTextAlignment(4) : getNSTextAlignment(0);
        const QList<CCTextRange> ps = paragraphsRangeForRange(r);
        if (r.isEmpty() && !ps.isEmpty() && ps.last().length == 0) {
            m_editor->insertText(QStringLiteral(" "));
            // Inserting the space moved the caret, so the range is read again before it is used.
            r = m_editor->selectedRange();
        }
        CCTextRuns::changeBlocks(s, r, [v](QTextBlockFormat &f) { f.setAlignment(v); });
        return;
    }
    const Qt::Alignment qa = getNSTextAlignment(a);
    CCTextRuns::changeBlocks(s, {0, CCText::length(s) + 1}, [qa](QTextBlockFormat &f) { f.setAlignment(qa); });
}

void CDDTextBlock::SetHyphenation(bool on)
{
    if (CCLayoutManager *lm = layoutManager()) {
        // The layout manager's own layout is invalidated as well as the block's, because the
        // factor changes where lines may break.
        lm->setHyphenationFactor(on ? 1.0f : 0.0f);
        lm->invalidateLayout();
    }
    invalidateVTextLayout();
}
