/*
 * Keeps a styled text in one document and, in a second one holding a single letter, the style to
 * fall back on while the first is empty. Most style setters change both documents, while the
 * getters read the first character, the editor's place or the fallback letter. During in-place
 * editing the session pointer and the editing flag are set together, and setString() replaces the
 * characters through the session. Ending the editing saves the resulting style in the fallback
 * letter before the shared editor is released.
 */
#include "text/CDDText.h"

#include "foundation/CCEnvironment.h"

#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCFieldEditorSession.h"
#include "text/CCTextEditingHost.h"
#include "text/CCTextEditorSession.h"
#include "text/CCParagraphSpacing_p.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextRuns_p.h"
#include "text/CCircleTextContainer.h"

#include <QTextBlock>
#include <QTextCursor>

namespace {
// Stored as the model stores it: a 32-bit float.
double asFloat(double v)
{
    // 0.1, for example, comes back as about 0.1000000015.
    return double(float(v));
}
} // namespace

CDDText::CDDText(bool isCircleText) : m_bIsCircleText(isCircleText)
{
    CCText::prepareStorage(&mContents);
    CCText::prepareStorage(&mDefText);
    QTextCursor(&mDefText).insertText(QStringLiteral("M"));
    InitLayoutManager();
}

CDDText::~CDDText()
{
    // Runs while both documents still exist: it stores the final style and detaches the shared
    // editor, which would otherwise keep editing a destroyed text.
    endEditing();
    mEditor = nullptr;
    m_bIsEditing = false;
    // Containers leave their layout managers before either goes.
    mLayoutManager->setTextStorage(nullptr);
    mSpacingLayoutManager->setTextStorage(nullptr);
    mContainer.reset();
    mSpacingTextContainer.reset();
}

void CDDText::InitLayoutManager()
{
    mLayoutManager = std::make_unique<CCLayoutManager>();
    if (m_bIsCircleText)
        mContainer = std::make_unique<CCircleTextContainer>(QSizeF(CCTextContainer::kHugeSize, CCTextContainer::kHugeSize));
    else
        mContainer = std::make_unique<CCTextContainer>(QSizeF(CCTextContainer::kHugeSize, CCTextContainer::kHugeSize));
    mLayoutManager->addTextContainer(mContainer.get());
    mContainer->setLineFragmentPadding(1.0);

    mSpacingLayoutManager = std::make_unique<CCLayoutManager>();
    mSpacingTextContainer = std::make_unique<CCTextContainer>(QSizeF(CCTextContainer::kHugeSize, CCTextContainer::kHugeSize));
    mSpacingTextContainer->setLineFragmentPadding(0.0);
    mSpacingLayoutManager->addTextContainer(mSpacingTextContainer.get());

    // The documents are attached last, when each manager already has its container.
    mLayoutManager->setTextStorage(&mContents);
    mSpacingLayoutManager->setTextStorage(&mDefText);
}

// ---------------------------------------------------------------------------------------------
// Content

void CDDText::setString(const CDDString &string, const CCTextAttributes *attributes)
{
    const QString s = string.getData();
    // Equal characters end the call before `attributes` is looked at, so this function cannot be
    // used to restyle an unchanged text.
    if (s == plainString())
        return;
    if (m_bIsEditing && mEditor) {
        // With everything selected, the insertion replaces the old text. The typing attributes are
        // set before it so that the new characters take them.
        mEditor->setSelectedRange({0, length()});
        if (attributes)
            mEditor->setTypingAttributes(*attributes);
        if (s.isEmpty())
            mEditor->deleteSelection();
        else
            mEditor->insertText(s);
        mEditor->setSelectedRange({0, int(s.size())});
    } else {
        CCTextRuns::setPlainText(&mContents, s, attributes);
    }
    // Does nothing when the new string is empty, so the default text then keeps the style it had.
    copyFirstStyleToDefaultText();
    m_bIsNewText = false;
}

void CDDText::setAttributedString(const QTextDocument &text)
{
    // If the caller passes this text's own document, clearing it would destroy the source before
    // the copy. The default font is copied too, because runs that name no font fall back on it.
    if (&text != &mContents) {
        CCText::clearStorage(&mContents);
        mContents.setDefaultFont(text.defaultFont());
        CCText::copyContent(text, &mContents);
    }
    copyFirstStyleToDefaultText();
    m_bIsNewText = false;
}

std::unique_ptr<QTextDocument> CDDText::getAttributedString() const
{
    return CCText::copyOf(mContents);
}

CDDString CDDText::getString() const
{
    return CDDString(plainString());
}

QString CDDText::plainString() const
{
    QString s = mContents.toRawText();
    // One character replaces one character, so positions in this string match positions in the
    // document.
    s.replace(QChar::ParagraphSeparator, u'\n');
    return s;
}

bool CDDText::isEmpty() const
{
    return mContents.isEmpty();
}

int CDDText::length() const
{
    return CCText::length(&mContents);
}

void CDDText::copyFirstStyleToDefaultText()
{
    // An empty content has no first character to copy from; the default text keeps the last known
    // style.
    if (isEmpty())
        return;
    CCTextRuns::setCharFormatAll(&mDefText, CCTextRuns::charFormatAt(&mContents, 0));
    CCTextRuns::setBlockFormat(&mDefText, {0, 1}, CCTextRuns::blockFormatAt(&mContents, 0));
}

QTextCharFormat CDDText::firstCharFormat() const
{
    return CCTextRuns::charFormatAt(&mContents, 0);
}

CCFieldEditorSession *CDDText::sharedEditor()
{
    return CCFieldEditorSession::shared();
}

void CDDText::startEditing(double x, double y, double width, double height, textAlignment, const QEvent *event,
                           bool addressField, double)
{
    CCFieldEditorSession *editor = sharedEditor();
    if (!editor)
        return;
    // There is one shared editor, so a text that still holds it must finish first and save its
    // style.
    if (CDDText *other = editor->editedText(); other && other != this)
        other->endEditing();
    const bool startsEmpty = m_bIsNewText || isEmpty();
    // Read before the content is cleared further down. A new text may hold characters, and the
    // style of the first of them would be lost with them.
    const CCTextAttributes style = GetFontAttr(nullptr);
    setEditingSession(editor);
    editor->setAddressFieldEditor(addressField);
    editor->attachToText(this);
    // The inset comes off on both sides: x = 10, width = 100 and an inset of 2 give x = 12 and
    // width = 96.
    _editorFrame = QRectF(asFloat(x + _inset), asFloat(y + _inset), asFloat(width - 2 * _inset), asFloat(height - 2 * _inset));
    editor->setMinSize(QSizeF(3.0, minSizeY()));
    editor->setFrame(_editorFrame);
    editor->setSelectedRange({0, 0});
    editor->addToDocumentView();
    if (startsEmpty) {
        // The first character typed takes the text's style.
        if (!isEmpty())
            CCText::clearStorage(&mContents);
        editor->setSelectedRange({0, 0});
        editor->setTypingAttributes(style);
    }
    // Comes last, so the key or click meets an editor that is already placed, attached and given
    // its typing style.
    if (event)
        editor->replayEvent(event);
}

void CDDText::endEditing()
{
    // Makes repeated calls harmless, such as the one from the destructor after editing has already
    // ended.
    if (!m_bIsEditing)
        return;
    CCFieldEditorSession *editor = sharedEditor();
    m_bIsNewText = false;
    if (!isEmpty())
        copyFirstStyleToDefaultText();
    else if (mEditor) {
        // With no characters left, the style survives only in the editor's typing attributes, so
        // the default text takes it from there. This has to happen before the session pointer is
        // cleared.
        const CCTextAttributes typing = mEditor->typingAttributes();
        CCTextRuns::setCharFormatAll(&mDefText, typing.character);
        CCTextRuns::setBlockFormat(&mDefText, {0, 1}, typing.paragraph);
    }
    // Cleared before the editor is taken down, so a call that comes back into endEditing() from
    // the steps below returns at once.
    setEditingSession(nullptr);
    // The editor is taken down only if it still edits this text; it may have been attached to
    // another one in the meantime. Detaching is the last step, after the marked text and the view
    // have been dealt with.
    if (editor && editor->editedText() == this) {
        editor->unmarkText();
        editor->removeFromDocumentView();
        if (CCTextEditingHost *host = CCTextEditingHost::front(); host && host->docView())
            host->setupRulerView();
        editor->attachToText(nullptr);
    }
}

void CDDText::selectAll()
{
    if (m_bIsEditing && mEditor)
        mEditor->setSelectedRange({0, length()});
}

void CDDText::setEditingSession(CCTextEditorSession *session)
{
    mEditor = session;
    m_bIsEditing = session != nullptr;
}

CCTextRange CDDText::getEditorSelectedRange() const
{
    if (!mEditor)
        return {0, length()};
    const CCTextRange r = mEditor->selectedRange();
    // A bare caret counts as the whole text, so a caret at 5 in a text of 8 characters answers {0,
    // 8}. Callers that need the caret itself must ask the editor, as getTextColor() does.
    if (r.isEmpty())
        return {0, length()};
    return r;
}

void CDDText::resetEditorContainer()
{
    if (mEditor)
        mEditor->resetContainerSize();
}

// ---------------------------------------------------------------------------------------------
// Style setters

void CDDText::applyToRuns(QTextDocument *doc, const std::function<void(QTextCharFormat &)> &change)
{
    // One more than the length, so the range takes in the position after the last character and is
    // not empty even for an empty document.
    CCTextRuns::changeRuns(doc, {0, CCText::length(doc) + 1}, change);
}

void CDDText::applyToDefault(const std::function<void(QTextCharFormat &)> &change)
{
    // The default text is a single letter, so the format at 0 stands for all of it.
    QTextCharFormat f = CCTextRuns::charFormatAt(&mDefText, 0);
    change(f);
    CCTextRuns::setCharFormatAll(&mDefText, f);
}

void CDDText::SetFontAttr(const CCTextAttributes &d, bool)
{
    if (!isEmpty()) {
        CCTextRuns::setCharFormatAll(&mContents, d.character);
        CCTextRuns::setBlockFormat(&mContents, {0, length()}, d.paragraph);
        // Without this the next character typed would still take the old style.
        if (m_bIsEditing && mEditor)
            mEditor->setTypingAttributes(d);
    }
    CCTextRuns::setCharFormatAll(&mDefText, d.character);
    CCTextRuns::setBlockFormat(&mDefText, {0, 1}, d.paragraph);
}

void CDDText::SetFontAttr(const std::function<CCTextAttributes(const CCTextAttributes &)> &convert, bool keepColour)
{
    if (!convert)
        return;
    // Read before the loop, which may give the first run another colour.
    const QTextCharFormat first = firstCharFormat();
    const bool haveColour = !isEmpty() && first.hasProperty(QTextFormat::ForegroundBrush);
    const QBrush contentColour = first.foreground();
    QTextCursor c(&mContents);
    // The edit block joins the changes of all runs into one step of the document.
    c.beginEditBlock();
    for (const CCTextRuns::Run &run : CCTextRuns::runs(&mContents, true)) {
        CCTextAttributes converted = convert({run.character, run.paragraph});
        // The first character's colour goes to each run, not the run's own: in a text that starts
        // red and continues blue, both parts turn red if the conversion sets a colour. A run whose
        // converted format has no foreground stays without one.
        if (keepColour && haveColour && converted.character.hasProperty(QTextFormat::ForegroundBrush))
            converted.character.setForeground(contentColour);
        CCTextRuns::setCharFormat(&mContents, run.range, converted.character);
        CCTextRuns::setBlockFormat(&mContents, run.range, converted.paragraph);
    }
    c.endEditBlock();
    // The colour rule above applies to the content only; the default text takes the converted
    // attributes as they are.
    const CCTextAttributes def = convert({CCTextRuns::charFormatAt(&mDefText, 0), CCTextRuns::blockFormatAt(&mDefText, 0)});
    CCTextRuns::setCharFormatAll(&mDefText, def.character);
    CCTextRuns::setBlockFormat(&mDefText, {0, 1}, def.paragraph);
}

void CDDText::SetFont(const std::function<QFont(const QFont &)> &convert)
{
    if (!convert)
        return;
    // Builds one change function per document, because a format that leaves font properties open
    // is resolved against the defaults of its own document. `convert` therefore sees a complete
    // font, and all properties of its result are written back.
    auto change = [&](QTextDocument *doc) {
        return [doc, &convert](QTextCharFormat &f) {
            f.setFont(convert(CCTextRuns::effectiveFont(doc, f)), QTextCharFormat::FontPropertiesAll);
        };
    };
    applyToRuns(&mContents, change(&mContents));
    applyToDefault(change(&mDefText));
}

void CDDText::SetFont(const QFont &font)
{
    SetFont([font](const QFont &) { return font; });
}

void CDDText::SetDefaultFont()
{
    SetFont(CCEnvironment::defaultFont());
}

void CDDText::SetFontSize(double size)
{
    // A font's point size must be greater than zero, so other values leave the text alone.
    if (size <= 0)
        return;
    SetFont([size](const QFont &f) {
        QFont g = f;
        g.setPointSizeF(size);
        return g;
    });
}

void CDDText::ChangeFontSize(double delta)
{
    SetFont([delta](const QFont &f) {
        QFont g = f;
        // Each run moves from its own size and stops at 1 point: with a delta of -5, runs of 12
        // and 3 points become 7 and 1.
        g.setPointSizeF(qMax(1.0, f.pointSizeF() + delta));
        return g;
    });
}

void CDDText::setBold(bool bold)
{
    SetFont([bold](const QFont &f) {
        QFont g = f;
        g.setBold(bold);
        return g;
    });
}

void CDDText::setItalic(bool italic)
{
    SetFont([italic](const QFont &f) {
        QFont g = f;
        g.setItalic(italic);
        return g;
    });
}

void CDDText::outline()
{
    if (isEmpty())
        return;
    // The first character decides for the whole text: if it has no stroke, all characters get 3,
    // otherwise all get 0. Mixed text is uniform afterwards. The default text is not touched.
    const double stroke = CCText::strokeWidth(firstCharFormat());
    CCTextRuns::setProperty(&mContents, {0, length()}, CCTextProperty::StrokeWidth, stroke == 0 ? 3.0 : 0.0);
}

void CDDText::underline()
{
    if (isEmpty())
        return;
    // The first character decides here as well. The format below holds nothing but the underline,
    // so merging it leaves fonts and colours as they are.
    const bool on = firstCharFormat().fontUnderline();
    QTextCharFormat f;
    f.setFontUnderline(!on);
    QTextCursor c(&mContents);
    c.select(QTextCursor::Document);
    c.mergeCharFormat(f);
}

void CDDText::setTextColor(const CDDColor &colour)
{
    const QColor c = colour.color();
    // An invalid colour removes the foreground instead of storing one; getTextColor() then reports
    // black.
    auto change = [&c](QTextCharFormat &f) {
        if (c.isValid())
            f.setForeground(c);
        else
            f.clearForeground();
    };
    applyToRuns(&mContents, change);
    applyToDefault(change);
}

void CDDText::setBaseline(float offset)
{
    auto change = [offset](QTextCharFormat &f) { f.setProperty(CCTextProperty::BaselineOffset, double(offset)); };
    applyToRuns(&mContents, change);
    applyToDefault(change);
}

void CDDText::changeBaseline(double delta)
{
    // Relative to each run's own offset, unlike setBaseline(), so differences between runs remain:
    // offsets 0 and 2 with a delta of 1 become 1 and 3.
    auto change = [delta](QTextCharFormat &f) {
        f.setProperty(CCTextProperty::BaselineOffset, asFloat(CCText::baselineOffset(f) + delta));
    };
    applyToRuns(&mContents, change);
    applyToDefault(change);
}

void CDDText::loosenKerning()
{
    // Works run by run: kerns of 0 and 0.5 become 0.1 and 0.6, each narrowed to a 32-bit float.
    auto change = [](QTextCharFormat &f) { f.setProperty(CCTextProperty::Kern, asFloat(CCText::kern(f) + 0.1)); };
    applyToRuns(&mContents, change);
    applyToDefault(change);
}

void CDDText::tightenKerning()
{
    auto change = [](QTextCharFormat &f) { f.setProperty(CCTextProperty::Kern, asFloat(CCText::kern(f) - 0.1)); };
    applyToRuns(&mContents, change);
    applyToDefault(change);
}

void CDDText::SetSpacingCharacter(float kern)
{
    if (!isEmpty()) {
        // While editing, only the selection changes, or the whole text when there is just a caret.
        // The default text below gets the kern in either case.
        const CCTextRange r = m_bIsEditing ? getEditorSelectedRange() : CCTextRange{0, length()};
        CCTextRuns::setProperty(&mContents, r, CCTextProperty::Kern, double(kern));
    }
    CCTextRuns::setProperty(&mDefText, {0, 1}, CCTextProperty::Kern, double(kern));
    resetEditorContainer();
}

void CDDText::SetParagraphSpacing(paragraphSpacingType t, float v)
{
    if (!isEmpty()) {
        const QList<CCTextRange> paragraphs =
            m_bIsEditing ? paragraphsRangeForSelection() : paragraphsRangeForRange({0, length()});
        // These values belong to paragraphs, so a selection of a few characters changes each
        // paragraph it touches as a whole.
        for (const CCTextRange &p : paragraphs) {
            CCTextRuns::changeBlocks(&mContents, p, [t, v](QTextBlockFormat &f) { CCText::setParagraphSpacing(f, t, v); });
        }
    }
    resetEditorContainer();
}

void CDDText::SetAlignment(textAlignment a)
{
    mShadowCash = QImage();
    QTextBlockFormat f;
    f.setAlignment(getNSTextAlignment(a));
    // GetAlignment() looks at the first paragraph only, so that one decides whether the content is
    // rewritten.
    if (!isEmpty() && GetAlignment() != a)
        CCTextRuns::setBlockFormat(&mContents, {0, length()}, f);
    CCTextRuns::setBlockFormat(&mDefText, {0, 1}, f);
}

// ---------------------------------------------------------------------------------------------
// Queries

CCTextAttributes CDDText::GetFontAttr(bool *mixed) const
{
    if (isEmpty()) {
        if (mixed)
            *mixed = false;
        return {CCTextRuns::charFormatAt(&mDefText, 0), CCTextRuns::blockFormatAt(&mDefText, 0)};
    }
    const CCTextRuns::Run run = CCTextRuns::runAt(&mContents, 0);
    // Only true is written here, so the caller must set the flag to false beforehand, as
    // IsEqualFontAttr() does. A first run of 4 characters in a text of 10 counts as mixed.
    if (mixed && run.range.end() < length())
        *mixed = true;
    return {run.character, run.paragraph};
}

bool CDDText::IsEqualFontAttr(const CCTextAttributes &a) const
{
    bool mixed = false;
    const CCTextAttributes mine = GetFontAttr(&mixed);
    return !mixed && mine == a;
}

QFont CDDText::GetFont(bool *mixed) const
{
    // During editing the answer is the font the next typed character would get, and it is never
    // reported as mixed.
    if (m_bIsEditing && mEditor) {
        if (mixed)
            *mixed = false;
        return CCTextRuns::effectiveFont(&mContents, mEditor->typingAttributes().character);
    }
    if (isEmpty()) {
        if (mixed)
            *mixed = false;
        return CCTextRuns::effectiveFont(&mDefText, CCTextRuns::charFormatAt(&mDefText, 0));
    }
    const QFont first = CCTextRuns::effectiveFont(&mContents, firstCharFormat());
    if (mixed) {
        // The font run of the first character: it ends where the font changes.
        for (const CCTextRuns::Run &r : CCTextRuns::runs(&mContents, false)) {
            // Resolved fonts are compared, so runs that differ only in colour or kerning do not
            // count as mixed. As in GetFontAttr(), the caller presets the flag.
            if (CCTextRuns::effectiveFont(&mContents, r.character) != first) {
                *mixed = true;
                break;
            }
        }
    }
    return first;
}

bool CDDText::IsEqualFont(const QFont &f) const
{
    bool mixed = false;
    const QFont mine = GetFont(&mixed);
    return !mixed && mine == f;
}

int CDDText::placeForGetters() const
{
    if (!m_bIsEditing || !mEditor)
        return 0;
    // With a bare caret the range is the whole text, so the place is 0 and not the caret.
    return getEditorSelectedRange().location;
}

const CDDColor *CDDText::getTextColor()
{
    int at = 0;
    if (m_bIsEditing && mEditor) {
        const CCTextRange sel = mEditor->selectedRange();
        if (!sel.isEmpty())
            return nullptr;
        at = sel.location;
        // A caret after the last character has none to read, so the last one is used: length 5 and
        // caret 5 read character 4. For an empty text this gives 0, and the default text is read
        // below.
        if (at >= length())
            at = qMax(0, length() - 1);
    }
    const QTextCharFormat f = isEmpty() ? CCTextRuns::charFormatAt(&mDefText, 0) : CCTextRuns::charFormatAt(&mContents, at);
    // A missing foreground and one with an empty brush both read as black.
    _textColorCash = CDDColor(f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush
                                  ? f.foreground().color()
                                  : QColor(Qt::black));
    // Points at a member that the next call overwrites, so callers should copy the colour if they
    // need it for longer.
    return &_textColorCash;
}

float CDDText::GetSpacingCharacter() const
{
    if (isEmpty())
        return 0;
    int at = placeForGetters();
    // The text is not empty at this point, so length() - 1 is a valid index.
    if (at >= length())
        at = length() - 1;
    return float(CCText::kern(CCTextRuns::charFormatAt(&mContents, at)));
}

float CDDText::GetParagraphSpacing(paragraphSpacingType t) const
{
    if (isEmpty())
        return 0;
    const int at = placeForGetters();
    if (at >= length())
        return 0;
    return CCText::paragraphSpacing(CCTextRuns::blockFormatAt(&mContents, at), t);
}

textAlignment CDDText::GetAlignment() const
{
    const QTextBlockFormat f = isEmpty() ? CCTextRuns::blockFormatAt(&mDefText, 0) : CCTextRuns::blockFormatAt(&mContents, 0);
    return getTextAlignment(f.alignment());
}

QList<CCTextRange> CDDText::paragraphsRangeForRange(CCTextRange r) const
{
    // An empty range would intersect nothing; one character is enough to find the paragraph that
    // holds it.
    if (r.length == 0)
        r.length = 1;
    QList<CCTextRange> out;
    CCTextRange last{0, 0};
    const int total = length();
    for (QTextBlock b = mContents.begin(); b.isValid(); b = b.next()) {
        // Each paragraph with its terminator; the last one has none.
        const int len = b.next().isValid() ? b.length() : b.length() - 1;
        // The empty paragraph after a final break is left out: "ab" and a break give only {0, 3}.
        if (len == 0 && b.position() >= total)
            break;
        const CCTextRange p{b.position(), len};
        last = p;
        if (!p.intersected(r).isEmpty())
            out.append(p);
    }
    // A place past the last listed paragraph, such as the end of a text that closes with a break,
    // answers that paragraph. An empty text answers {0, 0}, so the list has at least one entry.
    if (out.isEmpty())
        out.append(last);
    return out;
}

QList<CCTextRange> CDDText::paragraphsRangeForSelection() const
{
    return paragraphsRangeForRange(getEditorSelectedRange());
}
