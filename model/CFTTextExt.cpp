// Linked text boxes: the chain over one layout manager, ports, drawing, editing and the archive
// keys with chain numbers unique within an archive.

#include "model/CFTTextExt.h"

#include <algorithm>

#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "model/CFTCoreDoc.h"
#include "model/FTSpellCheckStep.h"
#include "platform/UndoManager.h"
#include "text/CCTextAttributes.h"
#include "text/CCLayoutManager.h"
#include "text/CCTextExtContainer.h"
#include "text/CCTextStorage.h"
#include "text/CCTextStorageCoding.h"

#include <QDebug>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <unordered_set>

namespace {

constexpr int kWrapNone = 3;

// Every live box, so that a chain number read from a document never leads to a box that is gone.
std::unordered_set<const CFTTextExt *> &liveBoxes()
{
    // Holds bare addresses and owns nothing. Being local to the function, it exists as soon as the
    // first box is constructed, whatever the order of static initialisation.
    static std::unordered_set<const CFTTextExt *> boxes;
    return boxes;
}

// The number of `box` in a writing archive: the first box written gets 1, the next 2, ...
quint32 idForWriting(const CDDArchive &archive, const CFTTextExt *box)
{
    // The hash is keyed by number, so a box is searched for by value. A box also gets its number
    // when a neighbour names it before it is written, and finds the same number later. Numbers
    // start at 1, as 0 means no link, and size + 1 stays unique because entries are not removed
    // here.
    QHash<qint64, void *> &ids = archive.forSerializeTextExt();
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        if (it.value() == box)
            return quint32(it.key());
    const qint64 id = ids.size() + 1;
    ids.insert(id, const_cast<CFTTextExt *>(box));
    return quint32(id);
}

CFTTextExt *boxForID(const CDDArchive &archive, quint32 id)
{
    if (id == 0)
        return nullptr;
    // Entries must be stored as CFTTextExt pointers for this cast from void to hold. The address
    // is looked up among the live boxes before it is used, so a box deleted since its reading
    // gives null.
    auto *box = static_cast<CFTTextExt *>(archive.forSerializeTextExt().value(qint64(id), nullptr));
    return box && liveBoxes().count(box) ? box : nullptr;
}

// The chain's text from `from` on, as a separate document.
std::unique_ptr<QTextDocument> textFrom(const QTextDocument &storage, int from)
{
    std::unique_ptr<QTextDocument> copy = CCText::copyOf(storage);
    if (from > 0) {
        QTextCursor cursor(copy.get());
        cursor.setPosition(0);
        // characterCount includes the final paragraph separator, so the last valid position is one
        // less. For "Hello" it is 6, and a start of 9 is cut to 5, which leaves an empty copy.
        cursor.setPosition(std::min(from, copy->characterCount() - 1), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return copy;
}

void writeText(const CDDArchive &archive, const QTextDocument &text)
{
    QString error;
    // A failed encoding is reported in the log but does not stop the writing of the remaining
    // keys.
    const QByteArray encoded = CCTextStorageCoding::encode(text, &error);
    if (!error.isEmpty())
        qWarning().noquote() << "A linked text could not be stored:" << error;
    archive.SetTextData(key_TextStorage2, text.isEmpty(), text.isEmpty() ? QByteArray() : encoded,
                        text.isEmpty() ? encoded : QByteArray());
}

} // namespace

CFTTextExt::CFTTextExt(double x, double y, double width, double height)
    : CFTComponent(x, y, width, height), mBlock(width, height)
{
    liveBoxes().insert(this);
    // textExtAtIndex gets from a container back to its box through this owner; without it the
    // neighbours could not find the box.
    mBlock.textContainer()->setOwner(this);
    mBlock.recalculateTextContainerBounds();
}

CFTTextExt::~CFTTextExt()
{
    // From here on, boxForID and the undo steps of former neighbours treat this box as gone.
    liveBoxes().erase(this);
    // An undo step must never call back into a box that is gone.
    for (const QPointer<UndoManager> &undo : mUndoManagers)
        if (undo)
            undo->removeAllActionsWithTarget(this);
}

// Remembers each manager once, so the destructor knows where to withdraw steps that hold this box.
// The managers are held weakly because one may be destroyed before the box. Callers pass a manager
// that is not null.
void CFTTextExt::registerChainUndo(UndoManager *undo, std::function<void()> inverse)
{
    if (std::none_of(mUndoManagers.begin(), mUndoManagers.end(),
                     [undo](const QPointer<UndoManager> &known) { return known == undo; }))
        mUndoManagers.emplace_back(undo);
    undo->registerUndo(this, std::move(inverse));
}

// Returns a reference, so the application can assign the function that finds a box's undo manager.
// While it is empty, onDelete works without undo.
std::function<UndoManager *(const CFTTextExt *)> &CFTTextExt::undoManagerHook()
{
    static std::function<UndoManager *(const CFTTextExt *)> hook;
    return hook;
}

const CCTextObstacleSource *CFTTextExt::obstacleSource() const
{
    // The element that holds the box, found through the model alone: the canvas, exports,
    // prints, previews and Lumorapeek lay the box's text out around the same obstacles.
    const CFTCoreDoc *element = CFTCoreDoc::elementHolding(this, mObstacleElement.load(std::memory_order_relaxed));
    mObstacleElement.store(element, std::memory_order_relaxed);
    return element ? element->textObstacleSource() : nullptr;
}

// --- the chain -------------------------------------------------------------------------------

int CFTTextExt::textExtIndex() const
{
    CCLayoutManager *lm = layoutManager();
    if (!lm)
        return kNotFound;
    // A negative answer becomes kNotFound, so callers have one value to test for a box outside its
    // chain.
    const int i = lm->indexOfTextContainer(mBlock.textContainer());
    return i < 0 ? kNotFound : i;
}

// Counts this box too: a box alone with its own layout manager gives 1, and 0 means there is no
// layout manager.
int CFTTextExt::textExtCount() const
{
    CCLayoutManager *lm = layoutManager();
    return lm ? int(lm->textContainers().size()) : 0;
}

CFTTextExt *CFTTextExt::textExtAtIndex(int index) const
{
    CCLayoutManager *lm = layoutManager();
    // Either end of the chain is reached by an index out of range, which gives null, so callers
    // must check the result.
    if (!lm || index == kNotFound || index < 0 || index >= int(lm->textContainers().size()))
        return nullptr;
    auto *container = dynamic_cast<CCTextExtContainer *>(lm->textContainers().at(index));
    return container ? dynamic_cast<CFTTextExt *>(container->owner()) : nullptr;
}

// Moves this box's container into the layout manager of chainBox at index, after which both show
// one text. Returns false and changes nothing when the move is refused. The box's own former text
// is not merged into the chain.
bool CFTTextExt::insertIntoChain(CFTTextExt *chainBox, int index, UndoManager *undo)
{
    if (!chainBox || chainBox == this || !chainBox->layoutManager())
        return false;
    // A box already in that chain would make a loop.
    if (layoutManager() == chainBox->layoutManager())
        return false;
    // Only a box alone (or out of any chain) joins another chain.
    if (textExtCount() > 1)
        return false;
    CCLayoutManager *lm = chainBox->layoutManager();
    // This box's own text dies with the move; it must outlive the layout manager's call.
    const QSharedPointer<CCTextStorage> keep = CCTextStorage::sharedStorage(textStorage());
    lm->insertTextContainer(mBlock.textContainer(), index);
    if (undo) {
        // The inverse receives the same manager, so removeFromChain registers its own opposite and
        // the two steps can alternate.
        registerChainUndo(undo, [this, undo] { removeFromChain(undo); });
        undo->setActionName(QStringLiteral("CONNECT_TEXT_EXT"));
    }
    return true;
}

void CFTTextExt::removeFromChain(UndoManager *undo)
{
    CCLayoutManager *lm = layoutManager();
    if (!lm)
        return;
    // Read before the removal, because the undo step needs the old place. In a chain A, B, C,
    // removing B gives index 1 and neighbour A, while removing A gives 0 and neighbour B.
    const int index = textExtIndex();
    // Another box of the chain stays, so the text lives on after this box lets go of it.
    CFTTextExt *neighbour = index > 0 ? prevTextExt() : nextTextExt();
    if (!neighbour)
        return; // a chain of one keeps its own text
    lm->removeTextContainerAtIndex(index);
    if (undo) {
        registerChainUndo(undo, [this, neighbour, index, undo] {
            // The neighbour is a bare pointer that may have been deleted since, so it is looked up
            // among the live boxes before use. This box needs no such test: its destructor
            // withdraws the steps that target it.
            if (!liveBoxes().count(neighbour) || !neighbour->layoutManager())
                return;
            const QSharedPointer<CCTextStorage> keep = CCTextStorage::sharedStorage(textStorage());
            neighbour->layoutManager()->insertTextContainer(mBlock.textContainer(), index);
            registerChainUndo(undo, [this, undo] { removeFromChain(undo); });
        });
        undo->setActionName(QStringLiteral("UNCONNECT_TEXT_EXT"));
    }
}

void CFTTextExt::onDelete()
{
    // Leaving the chain first lets the remaining boxes keep the text. A box alone is left as it
    // is.
    removeFromChain(undoManagerHook() ? undoManagerHook()(this) : nullptr);
}

void CFTTextExt::spellCheckingForNextSubComponent()
{
    const CCTextRange shown = shownCharacters();
    QTextDocument *storage = textStorage();
    // The range counts document positions, and toPlainText keeps one character per position, so it
    // can index the plain string directly.
    FTSpellCheckStep::run(this, storage ? storage->toPlainText().mid(shown.location, shown.length) : QString());
}

CCTextRange CFTTextExt::shownCharacters() const
{
    return mBlock.characterRange(); // as the box shows them, vertical text included
}

QString CFTTextExt::chainText() const
{
    QTextDocument *storage = textStorage();
    return storage ? storage->toPlainText() : QString();
}

void CFTTextExt::copyInheritedAttributes(const CFTComponent *source)
{
    if (!source)
        return;
    // Angle and inset go through their setters because the text container has to learn of them;
    // the other values affect drawing and are written straight to the fields. Text, frame and
    // chain links are not taken.
    SetAngle(source->GetAngle());
    mbHasShadow = source->HasShadow();
    mShadow.copy(source->GetShadow());
    mOutlineColor.copy(source->GetStrokeColor());
    mOutlinePen.width = source->GetStrokeWidth();
    mOutlinePen.style = source->GetLineStyle();
    mbHasOutline = source->IsStroked();
    mFillBackground = source->IsFilled();
    if (const CDDColor *fill = source->GetFillColor())
        mBackgroundColor = *fill;
    SetInsetOffset(source->GetInsetOffset());
}

// --- frame -----------------------------------------------------------------------------------

void CFTTextExt::SetOrigin(double x, double y)
{
    CFTComponent::SetOrigin(x, y);
    // A plain move counts as well: the container has to match the box's new place, where other
    // obstacles may lie in the way of the text.
    mBlock.recalculateTextContainerBounds();
}

void CFTTextExt::SetSize(double w, double h)
{
    CFTComponent::SetSize(w, h);
    mBlock.recalculateTextContainerBounds();
}

void CFTTextExt::SetAngle(double a)
{
    CFTComponent::SetAngle(a);
    // The value is read back from the base class, so the container gets the angle as stored. The
    // layout manager is told afterwards, when both agree.
    mBlock.textContainer()->setAngle(CFTComponent::GetAngle());
    if (CCLayoutManager *lm = layoutManager())
        lm->textContainerChangedGeometry(mBlock.textContainer());
}

void CFTTextExt::Move(double dx, double dy, const CFTCoreView *view)
{
    CFTComponent::Move(dx, dy, view);
    mBlock.recalculateTextContainerBounds();
    InvalidateLastPathValid();
}

// --- look and text ---------------------------------------------------------------------------

void CFTTextExt::SetFilled(bool filled)
{
    mFillBackground = filled;
    invalidateShadowImage();
}

void CFTTextExt::SetFillColor(const CDDColor *color)
{
    // While a selection is being edited, a colour is not taken as the box's background. SetOpacity
    // has the same test, so colour and opacity stay in step.
    if (!color || (mBlock.isEditing() && mBlock.IsHaveSelect()))
        return;
    mBackgroundColor = *color;
    invalidateShadowImage();
}

void CFTTextExt::SetOpacity(float opacity)
{
    if (mBlock.isEditing() && mBlock.IsHaveSelect())
        return;
    mBackgroundColor.setOpacity(opacity);
    invalidateShadowImage();
}

namespace {

QFont withPointSize(const QFont &font, double size)
{
    QFont sized(font);
    // QFont needs a size above 0, and a negative change can take a small font below that: a
    // computed -8 becomes 1.
    sized.setPointSizeF(std::max(1.0, size));
    return sized;
}

} // namespace

void CFTTextExt::SetFontSize(const QFont &, double size)
{
    if (size > 0)
        mBlock.SetFontSize(&withPointSize, size);
}

void CFTTextExt::ChangeFontSize(const QFont &, double delta)
{
    mBlock.ChangeFontSize(&withPointSize, delta);
}

const CDDColor *CFTTextExt::GetTextColor() const
{
    return mBlock.getTextColor();
}

void CFTTextExt::SetTextColor(const CDDColor *color)
{
    if (color)
        mBlock.setTextColor(*color);
}

void CFTTextExt::SetString(const CDDString &string)
{
    // An empty string is ignored, so this method cannot clear the text.
    if (string.getData().isEmpty())
        return;
    const CCTextAttributes attributes = mBlock.GetFontAttr(nullptr);
    mBlock.setString(string, &attributes);
}

// --- editing ---------------------------------------------------------------------------------

void CFTTextExt::startEditText(void *)
{
    // The boxes of the chain are edited together, each shown unrotated.
    const int count = textExtCount();
    // Without a layout manager the count is 0; the loop then still runs once, for this box alone.
    for (int i = 0; i < std::max(count, 1); ++i) {
        CFTTextExt *box = count ? textExtAtIndex(i) : this;
        // A box already in editing is skipped, or a second start from another box of the chain
        // would overwrite its saved angle with 0.
        if (!box || box->m_bEditing)
            continue;
        box->mSavedAngle = box->CFTComponent::GetAngle();
        box->SetAngle(0);
        box->setEditing(true);
        box->mBlock.startEditing();
    }
}

void CFTTextExt::endEditText()
{
    const int count = textExtCount();
    for (int i = 0; i < std::max(count, 1); ++i) {
        CFTTextExt *box = count ? textExtAtIndex(i) : this;
        // A box that joined the chain after the start was never turned upright and has no angle
        // saved for this editing, so it is passed over.
        if (!box || !box->m_bEditing)
            continue;
        box->setEditing(false);
        box->mBlock.endEditing();
        box->SetAngle(box->mSavedAngle);
    }
}

// --- drawing and picking ---------------------------------------------------------------------

QPointF CFTTextExt::portPoint(bool out) const
{
    const double x = mdOriginX, y = mdOriginY, w = mdSizeX, h = mdSizeY;
    // The in port sits on the left edge a sixth of the way down, the out port on the right edge
    // five sixths down: (0, 10) and (120, 50) for a box of 120 by 60 at the origin. PickMyDot
    // repeats these fractions and must change with them.
    double px = out ? x + w : x, py = out ? y + h * 5 / 6 : y + h / 6;
    if (mdAngle != 0)
        rotatePoint(&px, &py, mdAngle, x + w / 2, y + h / 2);
    return QPointF(px, py);
}

void CFTTextExt::Draw(const CDDDrawer *drawer, bool selected, bool drawWhileEditing, bool output)
{
    if (!drawer)
        return;
    // What goes out (a print, an export) holds the whole text, any of it still to come added
    // first; the canvas draws what has come.
    if (output)
        (void)mBlock.textStorage();
    const bool editing = isEditing();
    // The text shown here can change through another box of the chain, without a setter of this
    // one being called, so the shadow image is dropped before the shadow is drawn.
    if (!drawer->shadowPass && !editing)
        invalidateShadowImage();
    if (HasShadow() && !drawer->shadowPass && !editing)
        mShadow.draw(this, drawer);
    // On the canvas the frame is always passed as wanted; in output it appears just for a selected
    // box.
    const bool frame = !drawer->shadowPass && (selected || !output);
    mBlock.draw(mdOriginX, mdOriginY, mdSizeX, mdSizeY, frame, mFillBackground, &mBackgroundColor,
                textAlignment(mStoredAlignment), drawer, mdAngle, IsStroked() ? &mOutlineColor : nullptr,
                IsStroked() ? &mOutlinePen : nullptr, drawer->textAsCurves, drawWhileEditing);
    // The last box of a chain shows the overflow mark, kind 1, at its out port when the text needs
    // more room than the chain has.
    if (!IsVerticalForms() && (editing || selected) && !nextTextExt() && layoutManager()
        && !layoutManager()->enoughContainers() && !drawer->shadowPass) {
        const QPointF p = portPoint(true);
        drawer->DrawSpecialDot(p.x(), p.y(), mdOriginX + mdSizeX / 2, mdOriginY + mdSizeY / 2, mdAngle, 1);
    }
}

void CFTTextExt::DrawSelection(CDDDrawer *drawer, const CFTCoreView *view)
{
    if (!drawer || isEditing())
        return;
    CFTComponent::DrawSelection(drawer, view);
    if (IsVerticalForms()) {
        // Vertical text has no ports; its overflow mark shows when the text did not fit.
        if (mBlock.isNeedDrawSpecialDot())
            CDDTextBlock::drawOverflowMark(drawer, mdOriginX, mdOriginY, mdSizeX, mdSizeY, mdAngle);
        return;
    }
    const QPointF cx(mdOriginX + mdSizeX / 2, mdOriginY + mdSizeY / 2);
    const QPointF in = portPoint(false);
    // Kind 2 marks a linked port and 0 a free one.
    drawer->DrawSpecialDot(in.x(), in.y(), cx.x(), cx.y(), mdAngle, prevTextExt() ? 2 : 0);
    const bool fits = !layoutManager() || layoutManager()->enoughContainers();
    // When the last box overflows, the out port is left out here because Draw has put the overflow
    // mark in that place.
    if (nextTextExt() || fits) {
        const QPointF out = portPoint(true);
        drawer->DrawSpecialDot(out.x(), out.y(), cx.x(), cx.y(), mdAngle, nextTextExt() ? 2 : 0);
    }
}

CFTComponent *CFTTextExt::PickMe(double px, double py, bool &, double, actionType &action, int)
{
    const double x = mdOriginX, y = mdOriginY, w = mdSizeX, h = mdSizeY;
    // Uses the stored frame directly: unlike CFTText, this box is not sized by its text, so there
    // is no pending fit. The point is turned into the upright frame for the test.
    if (mdAngle != 0)
        rotatePoint(&px, &py, -mdAngle, x + w / 2, y + h / 2);
    if (x < px && px < x + w && y < py && py < y + h) {
        action = kActionInside;
        return this;
    }
    return nullptr;
}

int CFTTextExt::PickMyDot(double px, double py, double tol)
{
    const double x = mdOriginX, y = mdOriginY, w = mdSizeX, h = mdSizeY;
    if (mdAngle != 0)
        rotatePoint(&px, &py, -mdAngle, x + w / 2, y + h / 2);
    if (!IsVerticalForms()) {
        // Each port is a square 1.5 times tol wide, so with tol 8 it reaches 6 to each side. Ports
        // are tested before the base class's handles and win where they overlap.
        const double half = 1.5 * tol / 2;
        auto within = [&](double cx, double cy) {
            return cx - half <= px && px <= cx + half && cy - half <= py && py <= cy + half;
        };
        if (within(x, y + h / 6))
            return kInPort;
        if (within(x + w, y + h * 5 / 6))
            return kOutPort;
    }
    return CFTComponent::PickMyDot(px, py, tol);
}

int CFTTextExt::getCursorRectsByType(cursorType type, SRect *out, double tol, pointsOfRectForCursorRects which)
{
    return isEditing() ? 0 : CFTComponent::getCursorRectsByType(type, out, tol, which);
}

void CFTTextExt::MoveDot(int &dot, double dx, double dy, const CFTCoreView *view)
{
    const double a = mdAngle;
    // The movement is turned into the box's own axes for the base class; afterwards the new centre
    // is turned about the old one, so a rotated box does not drift while it is resized.
    if (a != 0)
        rotatePoint(&dx, &dy, -a, 0, 0);
    const double cx0 = mdOriginX + mdSizeX / 2, cy0 = mdOriginY + mdSizeY / 2;
    CFTComponent::MoveDot(dot, dx, dy, view);
    turnCentreAbout(a, cx0, cy0);
}

// --- archive ---------------------------------------------------------------------------------

void CFTTextExt::writeFillKeys(const CDDArchive &archive) const
{
    archive.SetData(key_FillBackground, mFillBackground);
    archive.SetData(key_BackColor, mBackgroundColor);
    archive.SetData(key_HorizontalAlignment, mStoredAlignment);
    archive.SetData(key_InsetOffset, mBlock.GetInsetOffset());
}

void CFTTextExt::readFillKeys(const CDDArchive &archive)
{
    archive.GetData(key_FillBackground, &mFillBackground);
    archive.GetData(key_BackColor, &mBackgroundColor);
    archive.GetData(key_HorizontalAlignment, &mStoredAlignment);
    // Goes through the setter so the text block applies the value, and is left alone when the key
    // is absent.
    double inset = mBlock.GetInsetOffset();
    if (archive.GetData(key_InsetOffset, &inset))
        mBlock.SetInsetOffset(inset);
}

bool CFTTextExt::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    if (archive.storing) {
        CFTComponent::Serialize(archive, list);
        archive.SetData(key_Version, "2");
        CFTTextExt *prev = prevTextExt(), *next = nextTextExt();
        // True when just a later part of the chain is written, as in copying B and C out of A, B,
        // C. B then acts as a head: it stores the text from its first shown character and a
        // previous number of 0, and C links to it as usual.
        const bool partialHead = list && prev && std::find(list->begin(), list->end(), prev) == list->end();
        QTextDocument *storage = textStorage();
        // One box per written chain carries the text; the others store links and flow the head's
        // text when read.
        if (storage && (textExtIndex() == 0 || partialHead)) {
            // The whole text is written as it stands; only a chain's tail is copied out first.
            const int from = partialHead ? shownCharacters().location : 0;
            const std::unique_ptr<QTextDocument> tail = from > 0 ? textFrom(*storage, from) : nullptr;
            writeText(archive, tail ? *tail : *storage);
            archive.SetData(key_TextHyphenation, layoutManager()->hyphenationFactor());
        }
        if (partialHead) {
            archive.SetData(key_PreviousExtendedTextID, 0u);
            if (next) {
                archive.SetData(key_ExtendedTextID, idForWriting(archive, this));
                archive.SetData(key_NextExtendedTextID, idForWriting(archive, next));
            } else {
                archive.SetData(key_NextExtendedTextID, 0u);
                archive.SetData(key_ExtendedTextID, 0u);
            }
        } else if (prev || next) {
            // The next box is named even if it is not in the list. On reading, its number then
            // leads to no box and no link is made.
            archive.SetData(key_ExtendedTextID, idForWriting(archive, this));
            if (next)
                archive.SetData(key_NextExtendedTextID, idForWriting(archive, next));
            if (prev)
                archive.SetData(key_PreviousExtendedTextID, idForWriting(archive, prev));
        }
        archive.SetData(key_FormatString, mFormatString);
        archive.SetData(key_DelimiterString, mDelimiterString);
        archive.SetData(key_NeedAutoadjustTabtops, mNeedAutoAdjustTabstops);
        writeFillKeys(archive);
        archive.SetData(key_IsVerticalText, IsVerticalForms());
        return true;
    }

    CFTComponent::Serialize(archive, list);
    archive.GetData(key_FormatString, &mFormatString);
    archive.GetData(key_DelimiterString, &mDelimiterString);
    archive.GetData(key_NeedAutoadjustTabtops, &mNeedAutoAdjustTabstops);
    bool vertical = false;
    archive.GetData(key_IsVerticalText, &vertical);
    SetVerticalForms(vertical);
    QByteArray encoded;
    bool isDefault = false;
    if (archive.GetTextData(key_TextStorage2, &encoded, &isDefault)) {
        QTextDocument decoded;
        QString error;
        if (CCTextStorageCoding::decode(encoded, &decoded, &error)) {
            // Text flagged as default is not put into the box.
            if (!isDefault)
                mBlock.setAttributedString(&decoded);
        } else {
            qWarning().noquote() << "A linked text could not be read:" << error;
        }
    }
    float hyphenation = 0;
    if (archive.GetData(key_TextHyphenation, &hyphenation) && layoutManager())
        layoutManager()->setHyphenationFactor(hyphenation);

    QString version;
    // Other records than version 2 are handed to readBlocks, so the link numbers below are not
    // looked at for them.
    if (!(archive.GetData(key_Version, &version) && version == QLatin1String("2")))
        return readBlocks(archive, list);

    unsigned id = 0, prevID = 0, nextID = 0;
    archive.GetData(key_ExtendedTextID, &id);
    archive.GetData(key_PreviousExtendedTextID, &prevID);
    archive.GetData(key_NextExtendedTextID, &nextID);
    if (id != 0) {
        QHash<qint64, void *> &ids = archive.forSerializeTextExt();
        // The first box keeps the number. The second is read alone, since a link to that number
        // could mean either of them.
        if (ids.contains(qint64(id))) {
            qWarning("Linked text box number %u is used twice; the box is read without links", id);
            id = prevID = nextID = 0;
        } else {
            ids.insert(qint64(id), this);
        }
    } else {
        prevID = nextID = 0;
    }
    // Kept on the box because a link is made by whichever of the two is read last. If A (1, next
    // 2) comes first, box 2 is not yet known; when B (2, previous 1) follows, it finds A, checks
    // these numbers and joins behind it.
    mReadID = id;
    mReadPrevID = prevID;
    mReadNextID = nextID;
    // A link is made only when both boxes name each other; the chain code refuses loops.
    if (CFTTextExt *prev = prevID != id ? boxForID(archive, prevID) : nullptr) {
        if (prev->mReadNextID == id && !prev->nextTextExt()) {
            if (!insertIntoChain(prev, prev->textExtIndex() + 1, nullptr))
                qWarning("A linked text box names a box of its own chain; the link is ignored");
        }
    }
    // The reverse order: the next box was read earlier and may already head several boxes.
    // insertIntoChain refuses a box with followers, so their containers are moved one by one.
    if (CFTTextExt *next = nextID != id ? boxForID(archive, nextID) : nullptr) {
        if (next->mReadPrevID == id && next->textExtIndex() == 0 && next->layoutManager() != layoutManager()
            && !nextTextExt()) {
            // Moving the last container takes the old chain's layout away, so its text is held
            // until the loop is done.
            const QSharedPointer<CCTextStorage> keep = CCTextStorage::sharedStorage(next->textStorage());
            // A copy of the list, because the layout manager's own list shrinks as containers
            // leave it.
            const QList<CCTextContainer *> moved = next->layoutManager()->textContainers();
            // The count is read again in each round, so each container goes to the end and the
            // order is kept.
            for (CCTextContainer *c : moved)
                layoutManager()->insertTextContainer(c, textExtCount());
        } else if (next->layoutManager() == layoutManager()) {
            qWarning("A linked text box names a box of its own chain; the link is ignored");
        }
    }
    readFillKeys(archive);
    return true;
}

// Earlier documents store a whole chain in one record, one block per box.
bool CFTTextExt::readBlocks(const CDDArchive &archive, FTComponentList *list)
{
    CDDArchive blocks(&archive, -1);
    // A record without blocks gives false, which Serialize passes on to its caller.
    if (!archive.GetData("Blocks", blocks) || blocks.countObjectsInArray() <= 0)
        return false;
    const int count = blocks.countObjectsInArray();
    CFTTextExt *previous = nullptr;
    for (int i = 0; i < count; ++i) {
        const CDDArchive block(&blocks, i);
        // The first block describes this box, which already holds the whole text from Serialize.
        // Each further block makes a new box, so three blocks give two new boxes at chain indexes
        // 1 and 2, and the text flows through them.
        CFTTextExt *box = this;
        if (i > 0) {
            // The size is a placeholder until the frame is read from the block below.
            box = new CFTTextExt(0, 0, 240, 180);
            box->mFormatString = mFormatString;
            box->mDelimiterString = mDelimiterString;
            box->mNeedAutoAdjustTabstops = mNeedAutoAdjustTabstops;
            box->insertIntoChain(previous, previous->textExtIndex() + 1, nullptr);
            if (list)
                list->push_back(box);
        }
        // The base version is called by name: the virtual one would look for a version and for
        // nested blocks in this block.
        box->CFTComponent::Serialize(block, nullptr);
        // The base class has just read a new frame, so the text container has to be brought into
        // line with it.
        box->mBlock.recalculateTextContainerBounds();
        box->SetWrapType(kWrapNone);
        box->readFillKeys(block);
        previous = box;
    }
    return true;
}
