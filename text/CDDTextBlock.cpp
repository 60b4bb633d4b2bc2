// Text blocks of extended text boxes: ownership, geometry, editing, text and drawing.

#include "text/CDDTextBlock.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CDDDrawer.h"
#include "foundation/CDDPen.h"

#include "text/CCLayoutManager.h"
#include "text/CCTextBlockEditor.h"
#include "text/CCTextEditingHost.h"
#include "text/CCTextExtContainer.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextRuns_p.h"
#include "text/CCVerticalTextFrame.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace {
// QPainter::rotate takes degrees while the block keeps angles in radians, so π/2 becomes 90. The
// turn is added to the painter's current transform, so callers wrap it in save and restore.
void rotateAbout(QPainter *p, const QPointF &centre, double angle)
{
    p->translate(centre);
    p->rotate(angle * 180.0 / M_PI);
    p->translate(-centre);
}

// A null document reads as an empty string, which lets getString go without a check of its own.
QString plainOf(const QTextDocument *doc)
{
    return doc ? CCText::plainText(doc) : QString();
}
} // namespace

// The storage is created first because it supplies the layout manager that the container joins.
// The storage keeper is set before the container is added, so that a change of storage from then
// on reaches the block.
CDDTextBlock::CDDTextBlock(double width, double height) : _textColorCash(QColor(Qt::black))
{
    QSharedPointer<CCTextStorage> storage = CCTextStorage::create();
    CCLayoutManager *lm = storage->layoutManager();
    lm->setHyphenationFactor(0.0f);
    // The local shared pointer ends with the constructor; from then on this member is what keeps
    // the storage alive for the box.
    setTextStorageForOwning(storage.data());
    // The size is rounded to single precision, as the owner's frame is in
    // recalculateTextContainerBounds.
    _textContainer = std::make_unique<CCTextExtContainer>(QSizeF(double(float(width)), double(float(height))));
    _textContainer->setStorageKeeper([this](QTextDocument *s) { setTextStorageForOwning(s); });
    // The editor (a widget in the application) is made on first use, not with every box.
    lm->addTextContainer(_textContainer.get());
    __bulletTab1Location = 2.0;
    __bulletTab2Location = 17.0;
    // This needs _textContainer, so it comes after the container is made. There is no owner yet
    // and the box is not vertical, so only the padding is stored here.
    SetInsetOffset(5.0);
}

CDDTextBlock::~CDDTextBlock()
{
    // The container's links to this block and to its owner must not outlive them.
    _textContainer->setStorageKeeper(nullptr);
    _textContainer->setOwner(nullptr);
    // The pointer is moved out of m_editor before the editor is destroyed, so an editorWillGo call
    // arriving during the destruction finds no match and releases nothing.
    if (m_editor) {
        m_editor->removeFromDocumentView();
        m_editor->attachToContainer(nullptr);
        std::unique_ptr<CCTextBlockEditor> editor = std::move(m_editor);
        editor.reset();
    }
    // The layouter was made on the storage's document, so it goes before the block lets go of that
    // storage.
    _framesetter.reset();
    // Leave the chain (the other boxes keep the text), then let go of the storage.
    if (CCLayoutManager *lm = _textContainer->layoutManager()) {
        const int i = lm->indexOfTextContainer(_textContainer.get());
        if (i >= 0)
            lm->removeTextContainerAtIndex(i);
    }
    _textContainer.reset();
    _textStorageForOwning.reset();
}

// Asked of the container each time and not cached, because linking and unlinking move the
// container to another manager. Callers must expect null.
CCLayoutManager *CDDTextBlock::layoutManager() const
{
    return _textContainer ? _textContainer->layoutManager() : nullptr;
}

// Although const, this can change the document: text still to come is added to it before it is
// returned. Use shownStorage where reading must not set that off.
QTextDocument *CDDTextBlock::textStorage() const
{
    QTextDocument *s = shownStorage();
    if (auto *own = qobject_cast<CCTextStorage *>(s); own && own->hasTextToCome())
        own->completeText();
    return s;
}

// Goes through the layout manager rather than _textStorageForOwning, so the answer is the text the
// container is laid out on now.
QTextDocument *CDDTextBlock::shownStorage() const
{
    CCLayoutManager *lm = layoutManager();
    return lm ? lm->textStorage() : nullptr;
}

// Assigning drops the block's share of the previous storage. If that was the last share the
// storage is destroyed, so raw pointers to it must not be used after this call.
void CDDTextBlock::setTextStorageForOwning(QTextDocument *storage)
{
    if (_textStorageForOwning.data() == storage)
        return;
    _textStorageForOwning = CCTextStorage::sharedStorage(storage);
}

// ---------------------------------------------------------------------------------------------
// Geometry

void CDDTextBlock::recalculateTextContainerBounds()
{
    // Without an owner there is no frame to measure. The inset is already stored in the container
    // by then and takes effect on the next call made with an owner.
    CCTextContainerOwner *owner = _textContainer->owner();
    if (!owner)
        return;
    const QRectF r(double(float(owner->GetOriginX())), double(float(owner->GetOriginY())), double(float(owner->GetSizeX())),
                   double(float(owner->GetSizeY())));
    const double inset = GetInsetOffset();
    // With a frame at y 10, 100 high, and an inset of 5, the container starts at 15 and is 90
    // high. The width stays whole because the same inset works at the sides as line fragment
    // padding.
    _textContainer->setBounds(QRectF(r.x(), r.y() + inset, r.width(), r.height() - 2 * inset));
    if (CCLayoutManager *lm = layoutManager())
        lm->textContainerChangedGeometry(_textContainer.get());
    if (isEditing())
        m_editor->setFrame(r);
}

// The container's line fragment padding is the only place the inset is kept. It must be stored
// first, since the bounds are worked out from GetInsetOffset.
void CDDTextBlock::SetInsetOffset(double inset)
{
    _textContainer->setLineFragmentPadding(inset);
    recalculateTextContainerBounds();
    invalidateVTextLayout();
}

double CDDTextBlock::GetInsetOffset() const
{
    return _textContainer->lineFragmentPadding();
}

// ---------------------------------------------------------------------------------------------
// Editing

CCTextBlockEditor *CDDTextBlock::getEditor()
{
    if (!m_editor) {
        m_editor = CCTextBlockEditor::make(this);
        // A provisional frame; startEditing replaces it with the container's bounds.
        m_editor->setFrame(QRectF(0, 0, 240, 180));
    }
    return m_editor.get();
}

// Ownership is given up without deleting, and a notice about an editor other than the current one
// is ignored. The next getEditor call makes a new editor.
void CDDTextBlock::editorWillGo(CCTextBlockEditor *editor)
{
    if (m_editor.get() == editor)
        (void)m_editor.release(); // destroyed by its parent view, not by this block
}

// The editor outlives an editing session, so its existence proves nothing. What counts is that it
// is attached to this block's container.
bool CDDTextBlock::isEditing() const
{
    return m_editor && m_editor->attachedContainer() == _textContainer.get();
}

bool CDDTextBlock::IsHaveSelect() const
{
    return isEditing() && !m_editor->selectedRange().isEmpty();
}

// Does nothing if editing is already on. Attaching the editor is what makes isEditing true.
void CDDTextBlock::startEditing()
{
    if (isEditing())
        return;
    // Typing goes into the whole text.
    QTextDocument *s = textStorage();
    CCTextBlockEditor *editor = getEditor();
    editor->attachToContainer(_textContainer.get());
    editor->setFrame(_textContainer->bounds());
    editor->setMaxSize(_textContainer->bounds().size());
    editor->addToDocumentView();
    // An empty text has no characters to take a style from, so typing starts in the default font.
    if (!s || s->isEmpty()) {
        CCTextAttributes typing;
        typing.character.setFont(CCEnvironment::defaultFont());
        editor->setTypingAttributes(typing);
    }
}

// Everything that needs the attached editor comes before attachToContainer(nullptr), because
// isEditing is false from that point on.
void CDDTextBlock::endEditing()
{
    if (isEditing()) {
        m_editor->unmarkText();
        m_editor->removeFromDocumentView();
        if (CCTextEditingHost *host = CCTextEditingHost::front(); host && host->docView())
            host->setupRulerView();
        if (CCLayoutManager *lm = layoutManager())
            lm->setHighlightedDataField(0);
        m_editor->attachToContainer(nullptr);
        // The same editor is used again for the next session, which must not start with this one's
        // rotation.
        m_editor->setFrameRotation(0);
    }
    // Outside the condition on purpose of the flow: the vertical layout is renewed even when the
    // box was not being edited.
    invalidateVTextLayout();
}

// ---------------------------------------------------------------------------------------------
// Text

CCTextRange CDDTextBlock::characterRange() const
{
    // A vertical box shows what its frame shows.
    if (const CCVerticalTextFrame::Frame *f = verticalFrame())
        return f->visibleRange();
    // A vertical box also ends up here while it has no frame, that is without an owner or a
    // layouter for its current text.
    CCLayoutManager *lm = layoutManager();
    return lm ? lm->characterRangeForTextContainer(_textContainer.get()) : CCTextRange();
}

// Text equal to the present one returns early, and then the attributes are not applied either.
// While editing, the change goes through the editor so that it can be undone; otherwise the
// storage is rewritten directly.
void CDDTextBlock::setString(const CDDString &string, const CCTextAttributes *attributes)
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
    const QString text = string.getData();
    if (plainOf(s) == text)
        return;
    if (isEditing()) {
        m_editor->setSelectedRange(characterRange());
        if (attributes)
            m_editor->setTypingAttributes(*attributes);
        if (text.isEmpty())
            m_editor->deleteSelection();
        else
            m_editor->insertText(text);
        // The range is asked for again because the replacement has changed how many characters the
        // box holds.
        m_editor->setSelectedRange(characterRange());
        return;
    }
    CCTextRuns::setPlainText(s, text, attributes);
}

// Null clears the text. While editing, the whole chain text is selected and replaced through the
// editor; otherwise the content is copied straight into the storage.
void CDDTextBlock::setAttributedString(const QTextDocument *a)
{
    QTextDocument *s = textStorage();
    if (!s)
        return;
    if (isEditing()) {
        m_editor->setSelectedRange({0, CCText::length(s)});
        if (!a || a->isEmpty())
            m_editor->deleteSelection();
        else
            m_editor->setContents(*a); // undoable in the editor, styles included
        m_editor->setSelectedRange({0, CCText::length(s)});
        return;
    }
    if (a == s)
        return;
    if (a)
        CCText::copyContent(*a, s);
    else
        CCText::clearStorage(s);
}

// The caller owns the copy. Null means there is no storage, where getString would give an empty
// string.
std::unique_ptr<QTextDocument> CDDTextBlock::getAttributedString() const
{
    QTextDocument *s = textStorage();
    if (!s)
        return nullptr;
    return CCText::copyOf(*s);
}

CDDString CDDTextBlock::getString() const
{
    return CDDString(plainOf(textStorage()));
}

// Gives whole paragraphs, not parts cut to the range. For "ab", a break and "cd" the ranges are
// {0,3} and {3,2}, and a caret at 3 yields only the second.
QList<CCTextRange> CDDTextBlock::paragraphsRangeForRange(CCTextRange r) const
{
    QList<CCTextRange> out;
    QTextDocument *s = textStorage();
    if (!s)
        return out;
    // A caret has length 0 and would meet nothing, so it is widened to one character.
    const CCTextRange probe{r.location, qMax(r.length, 1)};
    CCTextRange last{0, 0};
    for (QTextBlock b = s->begin(); b.isValid(); b = b.next()) {
        // QTextBlock::length counts a closing break for the last block too, though no character of
        // the text stands there; it is taken off.
        const int len = b.next().isValid() ? b.length() : b.length() - 1; // the break belongs to it
        const CCTextRange p{b.position(), len};
        last = p;
        // An empty last paragraph has length 0 and is treated as one character wide, so that a
        // caret in it still finds it.
        const bool meets = p.location < probe.end() && probe.location < qMax(p.end(), p.location + 1);
        if (meets)
            out.append(p);
    }
    // A caret at the very end lies past every range: at 5 in the example above, {3,2} ends at 5
    // and is not met. The last paragraph is the answer then.
    if (out.isEmpty())
        out.append(last);
    return out;
}

// {0, 0} is also what a caret at the start gives, so ask isEditing where the difference matters.
CCTextRange CDDTextBlock::selection() const
{
    if (isEditing())
        return m_editor->selectedRange();
    return {0, 0};
}

QList<CCTextRange> CDDTextBlock::paragraphsRangeForSelection() const
{
    if (!isEditing())
        return {};
    return paragraphsRangeForRange(m_editor->selectedRange());
}

// Each paragraph is copied with its formatting into a document of its own, so changing the results
// leaves the chain text alone.
std::vector<std::unique_ptr<QTextDocument>> CDDTextBlock::paragraphsForRange(CCTextRange r) const
{
    std::vector<std::unique_ptr<QTextDocument>> out;
    QTextDocument *s = textStorage();
    if (!s)
        return out;
    for (const CCTextRange &p : paragraphsRangeForRange(r)) {
        QTextCursor c(s);
        c.setPosition(p.location);
        c.setPosition(p.end(), QTextCursor::KeepAnchor);
        auto d = std::make_unique<QTextDocument>();
        CCText::prepareStorage(d.get());
        QTextCursor(d.get()).insertFragment(c.selection());
        out.push_back(std::move(d));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CDDTextBlock::draw(double x, double y, double w, double h, bool showFrame, bool fill, const CDDColor *fillColor,
                        textAlignment, const CDDDrawer *drawer, double angle, const CDDColor *strokeColor,
                        const CDDPen *pen, bool drawOutlines, bool drawWhileEditing)
{
    QPainter *p = drawer ? drawer->painter() : nullptr;
    if (!p)
        return;
    const QRectF box(x, y, w, h);
    const QPointF centre = box.center();
    // Fill and border come before the editing test below, so the box keeps them while its text is
    // being edited. Their rotation is confined to this save and restore.
    if ((fill && fillColor) || strokeColor) {
        p->save();
        if (angle != 0)
            rotateAbout(p, centre, angle);
        if (fill && fillColor)
            p->fillRect(box, fillColor->color());
        if (strokeColor) {
            QPen qpen(strokeColor->color());
            if (pen)
                pen->set(qpen);
            p->setPen(qpen);
            p->setBrush(Qt::NoBrush);
            p->drawRect(box);
        }
        p->restore();
    }
    // The guide frame appears only in a view drawer and only if no border was drawn. Its width is
    // divided by the scale: at scale 4 it is 0.25 units, one device pixel.
    auto guide = [&]() {
        if (showFrame && !strokeColor && drawer->viewDrawer) {
            p->save();
            if (angle != 0)
                rotateAbout(p, centre, angle);
            drawer->peStrokRect(box, float(1.0 / drawer->scale), CDDDrawer::knobColor());
            p->restore();
        }
    };
    // The editor shows the text itself, so drawing it here as well would double it.
    if (isEditing() && !drawWhileEditing) {
        guide();
        return;
    }
    QTextDocument *s = shownStorage();
    CCLayoutManager *lm = layoutManager();
    if (!s || s->isEmpty() || !lm) {
        guide();
        return;
    }
    QPointF origin(x, y);
    const double i = GetInsetOffset();
    // With an inset of 5 a box 100 high starts its text 5 down, while one 12 high, not above three
    // insets, starts it at half its height, 6.
    if (i > 0)
        origin.ry() += h > 3 * i ? i : h / 2;
    const CCTextRange range = lm->characterRangeForTextContainer(_textContainer.get());
    // A vertical box goes on with an empty range, because its frame and not the container's range
    // decides what it shows.
    if (range.isEmpty() && !_bVerticalForms) {
        guide();
        return;
    }
    p->save();
    if (angle != 0)
        rotateAbout(p, centre, angle);
    if (_bVerticalForms && _framesetter && _framesetter->text() != s)
        _framesetter = std::make_unique<CCVerticalTextFrame>(s); // the box joined another chain
    // A vertical box without a layouter falls through to the horizontal drawing below.
    if (_bVerticalForms && _framesetter) {
        drawVertical(p, x, y, w, h, drawOutlines);
    } else if (drawOutlines) {
        // Outlines are drawn glyph by glyph, the character range serving as glyph indices. Each
        // position is the text origin plus the line's corner plus the glyph's place in the line; a
        // glyph without a line is skipped.
        for (int g = range.location; g < range.end(); ++g) {
            const CCLineFragment *line = lm->lineFragmentForGlyphAtIndex(g);
            if (!line)
                continue;
            p->save();
            p->translate(origin + line->rect.topLeft() + lm->locationForGlyphAtIndex(g));
            lm->drawGlyphAtOrigin(p, g, true);
            p->restore();
        }
    } else {
        lm->drawGlyphsForGlyphRange(p, range, _textContainer.get(), origin);
    }
    p->restore();
    // Called after the restore because the guide applies the rotation itself; inside, it would be
    // turned twice.
    guide();
}

// The vertical answer dates from the last drawing. In horizontal text a box that is not last in
// its chain passes its surplus on, so it never counts as overflowing.
bool CDDTextBlock::isOverflowing() const
{
    if (_bVerticalForms)
        return _isNeedDrawSpecialDot;
    CCLayoutManager *lm = layoutManager();
    if (!lm || lm->textContainers().isEmpty() || lm->textContainers().last() != _textContainer.get())
        return false;
    return !lm->enoughContainers();
}

void CDDTextBlock::drawOverflowMark(const CDDDrawer *drawer, double x, double y, double w, double h, double angle)
{
    QPainter *p = drawer ? drawer->painter() : nullptr;
    if (!p)
        return;
    // One device pixel in document units, with a scale of zero or less taken as 1. At scale 2 it
    // is 0.5, so the 9-pixel mark measures 4.5 units.
    const double px = 1.0 / (drawer->scale > 0 ? drawer->scale : 1.0);
    const double side = 9 * px;
    p->save();
    if (angle != 0)
        rotateAbout(p, QPointF(x + w / 2, y + h / 2), angle);
    // The square is centred on the corner, and the rotation about the box's centre carries it
    // along to where the turned corner lies.
    const QRectF mark(x + w - side / 2, y + h - side / 2, side, side);
    p->fillRect(mark, Qt::white);
    QPen pen(QColor(200, 0, 0));
    pen.setWidthF(px);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawRect(mark);
    // Each arm stops two pixels short of the square's edges, leaving 5 of the 9 pixels.
    p->drawLine(QPointF(mark.center().x(), mark.top() + 2 * px), QPointF(mark.center().x(), mark.bottom() - 2 * px));
    p->drawLine(QPointF(mark.left() + 2 * px, mark.center().y()), QPointF(mark.right() - 2 * px, mark.center().y()));
    p->restore();
}

QObject *CDDTextBlock::getDocView() const
{
    CCTextEditingHost *host = CCTextEditingHost::front();
    return host ? host->docView() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Vertical text

void CDDTextBlock::SetVerticalForms(bool on)
{
    // Only the flag and the chain callback change here. The layouter is made by
    // invalidateVTextLayout, so call that after switching vertical text on.
    _bVerticalForms = on;
    if (on) {
        // Boxes after this one in the chain go on where this box's vertical text ends.
        _textContainer->setVerticalTextEnd([this](int start) {
            // visibleLength is an index into the whole chain text, not a count for this box, so
            // the next box can start there directly.
            if (_framesetter && _framesetter->text() == textStorage()) {
                if (CCTextContainerOwner *o = _textContainer->owner())
                    return verticalFrameIn(QRectF(o->GetOriginX(), o->GetOriginY(), o->GetSizeX(), o->GetSizeY()))->visibleLength;
            }
            // Without a usable layouter or an owner, the end of the horizontal layout stands in;
            // `start` comes back only if there is no layout manager.
            CCLayoutManager *lm = layoutManager();
            return lm ? lm->characterRangeForTextContainer(_textContainer.get()).end() : start;
        });
    } else {
        _textContainer->setVerticalTextEnd(nullptr);
    }
}

void CDDTextBlock::invalidateVTextLayout()
{
    if (!_bVerticalForms)
        return;
    QTextDocument *s = textStorage();
    if (s && !s->isEmpty()) {
        // The whole text takes the vertical-forms attribute, in one edit; a text that has it
        // everywhere already is left alone.
        bool marked = true;
        // Both places are checked: the fragments hold the format of existing characters, while an
        // empty paragraph has none and carries it only in its block's character format.
        for (QTextBlock b = s->begin(); b.isValid() && marked; b = b.next()) {
            marked = b.charFormat().property(CCTextProperty::VerticalForms).toBool();
            for (auto it = b.begin(); !it.atEnd() && marked; ++it)
                marked = it.fragment().charFormat().property(CCTextProperty::VerticalForms).toBool();
        }
        if (!marked) {
            QTextCharFormat vertical;
            vertical.setProperty(CCTextProperty::VerticalForms, true);
            QTextCursor c(s);
            c.beginEditBlock();
            c.select(QTextCursor::Document);
            c.mergeCharFormat(vertical);
            // The merge over the selection formats characters; this pass gives the attribute to
            // each block's own character format, which the check above also reads.
            for (QTextBlock b = s->begin(); b.isValid(); b = b.next()) {
                QTextCursor bc(b);
                bc.mergeBlockCharFormat(vertical);
            }
            c.endEditBlock();
        }
    }
    // The old layouter goes even when there is no storage. An empty text still gets a new one.
    _framesetter.reset();
    if (s)
        _framesetter = std::make_unique<CCVerticalTextFrame>(s);
}

// Walks the chain up to this box, each end becoming the next start. If a horizontal box ends at
// 120 and a vertical one after it at 200, a third box starts at 200. Asking a vertical box for its
// end makes it do the same walk, which stops at the first box.
int CDDTextBlock::verticalTextStart() const
{
    CCLayoutManager *lm = layoutManager();
    if (!lm)
        return 0;
    int start = 0;
    for (CCTextContainer *c : lm->textContainers()) {
        if (c == _textContainer.get())
            break;
        auto *ext = dynamic_cast<CCTextExtContainer *>(c);
        start = ext && ext->showsVerticalText() ? ext->verticalTextEnd(start) : lm->characterRangeForTextContainer(c).end();
    }
    return start;
}

// Null while the layouter belongs to another text than the one shown, as after a move to another
// chain, until draw or invalidateVTextLayout renews it. Do not hold the result across such a
// renewal.
const CCVerticalTextFrame::Frame *CDDTextBlock::verticalFrameIn(const QRectF &box) const
{
    if (!_bVerticalForms || !_framesetter || _framesetter->text() != shownStorage())
        return nullptr;
    return &_framesetter->frame(box, verticalTextStart());
}

// Uses the owner's present frame, whereas draw passes the rectangle it was given.
const CCVerticalTextFrame::Frame *CDDTextBlock::verticalFrame() const
{
    CCTextContainerOwner *o = _textContainer->owner();
    if (!o)
        return nullptr;
    return verticalFrameIn(QRectF(o->GetOriginX(), o->GetOriginY(), o->GetSizeX(), o->GetSizeY()));
}

void CDDTextBlock::drawVertical(QPainter *p, double x, double y, double w, double h, bool drawOutlines)
{
    // The whole box, without the inset.
    const CCVerticalTextFrame::Frame *frame = verticalFrameIn(QRectF(x, y, w, h));
    if (!frame)
        return;
    QTextDocument *s = shownStorage();
    CCLayoutManager *lm = layoutManager();
    // The highlighted data field, on screen as in horizontal text.
    if (drawOutlines)
        CCVerticalTextFrame::draw(p, *frame, true);
    else
        CCVerticalTextFrame::drawWithHighlightedField(p, *frame, s, lm ? lm->getHighlightedDataField() : 0);
    const bool last = !lm || lm->textContainers().isEmpty() || lm->textContainers().last() == _textContainer.get();
    // Only the last box can leave text out for good: with 300 characters and a visible end of 240
    // the flag is set. It keeps its value until the next vertical drawing that has a frame.
    _isNeedDrawSpecialDot = s && last && CCText::length(s) > frame->visibleLength;
}
