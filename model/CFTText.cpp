// The simple text component: content and label, lazy fitting of the box to the text, the edge
// handles, drawing and the archive keys.

#include "model/CFTText.h"

#include <QTextDocument>

#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTBundle.h"
#include "model/FTModelLinks.h"

#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace {

// The far bound SetMinMax gives to the side on which the box may grow, so that TextMoveDotX and
// TextMoveDotY clamp both directions with one formula.
constexpr double kDragLimit = 1000000.0;

// One code point of `s` at i (a surrogate pair counts as one).
int unitLength(const QString &s, int i)
{
    // The bound is tested before the second unit is read, so a high surrogate at the end of the
    // string counts as one. The result is at least 1, which keeps the loops that step by it
    // moving.
    return (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

// The text of a document with its paragraph separators, position for position.
QString rawText(const QTextDocument &doc)
{
    // toPlainText would turn the separators into line feeds, and the ParagraphSeparator test in
    // getCapTextRef would no longer match.
    return doc.toRawText();
}

} // namespace

CFTText::CFTText(double x, double y, const CFTComponent *tmpl, bool circle)
    : CFTComponent(x, y, 10, 15), mText(circle), mLabel(false), mCapText(circle)
{
    init(tmpl);
    // A starting width: init has marked the box, so the first geometry read replaces it. It still
    // matters as the old width ExpandByText shifts from: at x 100, right-aligned, with a measured
    // width of 50, the origin becomes 100 + 3 - 50 = 53.
    mdSizeX = 3;
    mdSizeY = mText.minSizeY();
}

// The given size lasts until the first geometry read. The width survives that only if
// setDontAutoResize(true) was called and the text is no wider; the height is taken from the text
// either way.
CFTText::CFTText(double x, double y, double w, double h, const CFTComponent *tmpl, bool circle)
    : CFTComponent(x, y, w, h), mText(circle), mLabel(false), mCapText(circle)
{
    init(tmpl);
}

CFTText::CFTText(const CFTComponent *tmpl, bool circle)
    : CFTComponent(0, 0, 0, 0), mText(circle), mLabel(false), mCapText(circle)
{
    init(tmpl);
}

CFTText::~CFTText()
{
    // The connected lambda holds a bare this, while its context object is the text document. Cut
    // before the members are destroyed, it cannot run on a half-destroyed box; a handle that was
    // never connected is simply ignored.
    QObject::disconnect(mGrowWhileEditing);
}

// Called from the constructors, where the virtual calls inside (SetTextColor, setNeedAutoExpand)
// reach CFTText's own versions and not an override in a derived class.
void CFTText::init(const CFTComponent *tmpl)
{
    if (tmpl) {
        const CCTextAttributes style = tmpl->GetFontAttr(nullptr);
        if (!style.isEmpty()) {
            mLabel.SetFontAttr(style, false);
            mText.SetFontAttr(style, false);
        }
        const QFont font = tmpl->GetFont(nullptr);
        if (!font.family().isEmpty())
            mLabel.SetFont(font);
        if (const CDDColor *colour = tmpl->GetTextColor())
            SetTextColor(colour);
        mAlignment = tmpl->GetAlignment();
        mFillBackground = tmpl->IsFilled();
        if (const CDDColor *fill = tmpl->GetFillColor())
            mBackgroundColor = *fill;
    } else {
        mFillBackground = false;
        mAlignment = 0;
    }
    // Comes after the template's attributes are put on the label, so the label ends in the
    // placeholder grey whatever colour the template has.
    mLabel.setTextColor(CDDColor(labelColor()));
    mDontAutoResize = false;
    mLineNumber = -1;
    setNeedAutoExpand(true);
}

// --- capitalisation --------------------------------------------------------------------------

QString CFTText::capitalized(const QString &text, enTextCapitalization capitalization)
{
    switch (capitalization) {
    case 1:
        return text.toUpper();
    case 2:
        return text.toLower();
    case 4: {
        QString out;
        bool wordStart = true;
        for (int i = 0; i < text.size();) {
            const int n = unitLength(text, i);
            const QString unit = text.mid(i, n);
            // QChar cannot classify half of a surrogate pair, so pairs count as letters. An emoji
            // therefore starts a word too, and a letter right after it is lower-cased.
            const bool letter = unit.at(0).isLetterOrNumber() || unit.at(0).isSurrogate();
            out += letter ? (wordStart ? unit.toUpper() : unit.toLower()) : unit;
            // An apostrophe does not start a word: "don't STOP" becomes "Don't Stop", with the t
            // kept small, while the space before STOP does start one.
            wordStart = !letter && unit.at(0) != QLatin1Char('\'');
            i += n;
        }
        return out;
    }
    default:
        return text;
    }
}

// Hands out the text to draw and measure: the content itself during editing, otherwise a cached
// copy with the capitals applied. The reference points at a member that a later call may refill,
// so it should not be kept across a change.
CDDText &CFTText::getCapTextRef() const
{
    if (isEditing() || mText.isEditing())
        return mText;
    // Both flags count. A setter that marks the box need not clear mCapTextValid, because
    // ExpandByText measures, and so rebuilds the copy, before it drops the mark. A setter that
    // leaves the box unmarked, such as SetTextColor, has to clear it.
    if (!mNeedAutoExpand && mCapTextValid)
        return mCapText;
    // Starts again from the content each time, since a case mapping cannot be undone on the copy
    // itself.
    mCapText.setAttributedString(*mText.contents());
    if (mCapitalization == 1 || mCapitalization == 2 || mCapitalization == 4) {
        // Each code point is replaced by its mapped form in its own attributes; a mapping may
        // be longer than the original (a sharp s gives "SS").
        QTextDocument *doc = mCapText.contents();
        const QString raw = rawText(*doc);
        struct Piece
        {
            int pos, len;
            QString text;
        };
        // Replacements are gathered first and applied from the back, so the positions still to
        // come stay right when a mapping grows. Upper-casing "aßb" gives pieces at 0, 1 and 2;
        // done from the front, "SS" would push the b from 2 to 3.
        std::vector<Piece> pieces;
        bool wordStart = true;
        for (int i = 0; i < raw.size();) {
            const int n = unitLength(raw, i);
            const QString unit = raw.mid(i, n);
            QString mapped = unit;
            if (unit.at(0) != QChar::ParagraphSeparator) {
                // The same word rule as in capitalized, which works on a plain string; a change to
                // one needs the same change in the other.
                if (mCapitalization == 4) {
                    const bool letter = unit.at(0).isLetterOrNumber() || unit.at(0).isSurrogate();
                    mapped = letter ? (wordStart ? unit.toUpper() : unit.toLower()) : unit;
                    wordStart = !letter && unit.at(0) != QLatin1Char('\'');
                } else {
                    mapped = mCapitalization == 1 ? unit.toUpper() : unit.toLower();
                }
            } else {
                wordStart = true;
            }
            if (mapped != unit)
                pieces.push_back({i, n, mapped});
            i += n;
        }
        QTextCursor cursor(doc);
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            // charFormat answers for the character before the cursor, so the cursor stands one
            // past the piece's start to read the piece's own format.
            cursor.setPosition(it->pos + 1);
            const QTextCharFormat format = cursor.charFormat();
            cursor.setPosition(it->pos);
            cursor.setPosition(it->pos + it->len, QTextCursor::KeepAnchor);
            cursor.insertText(it->text, format);
        }
    }
    mCapTextValid = true;
    return mCapText;
}

// --- fitting ---------------------------------------------------------------------------------

CDDText *CFTText::measuredText() const
{
    if (mText.isEmpty() && !isEditing()) {
        // The answer is not used. Here the call merely refreshes mLabelString, but as it is
        // virtual, an override runs before the label is measured.
        getLabel();
        return &mLabel;
    }
    return &getCapTextRef();
}

void CFTText::updateJustifyAligment() const
{
    if (!mNeedAutoExpand || (mAlignment & 0xF) != kTextAlignmentJustified)
        return;
    CDDText *measured = (mText.isEmpty() && !isEditing()) ? &mLabel : &getCapTextRef();
    FTChangeNotice notice(FTWrapperForComponent(const_cast<CFTText *>(this)), {"textBetweenCharecter"});
    // Reads mdSizeX directly: the box is still marked here, so GetSizeX would enter ExpandByText
    // and come back to this method without end.
    const float kern = measured->getCharacterSpacingForJustifyAligment(mdSizeX);
    mText.SetJustifiedSpacingCharacter(kern);
    // The copy measured above was made before the new spacing reached mText, so it no longer
    // matches.
    mCapTextValid = false;
}

// Fits the frame to the text once per mark: justify, measure, choose the width, then move the
// origin so that the edge or middle named by the alignment stays in place. The geometry getters
// call it, so it has to work on the raw fields.
void CFTText::ExpandByText() const
{
    if (!mNeedAutoExpand)
        return;
    if ((mAlignment & 0xF) == kTextAlignmentJustified)
        updateJustifyAligment();
    CDDText *measured = measuredText();
    double w = measured->getContSizeX();
    const double h = measured->getContSizeY();
    auto *self = const_cast<CFTText *>(this);
    // A width fixed by hand holds while the text fits. With 200 fixed, a measured 150 leaves 200;
    // a measured 260 clears the flag, and from then on the width follows the text again.
    if (w > self->mdSizeX)
        mDontAutoResize = false;
    if (mDontAutoResize)
        w = self->mdSizeX;
    // Dropped after measuring, because getCapTextRef rebuilds its copy while the mark stands.
    mNeedAutoExpand = false;
    const double oldW = self->mdSizeX, oldH = self->mdSizeY;
    const double oldCx = self->mdOriginX + oldW / 2, oldCy = self->mdOriginY + oldH / 2;
    double x = self->mdOriginX, y = self->mdOriginY;
    // For a box at x 100 growing from 40 to 60 wide, right alignment gives 80 (right edge stays at
    // 140) and centre gives 90 (middle stays at 120). Left and justified keep x.
    if (mAlignment & kTextAlignmentRight) {
        x += oldW - w;
    } else if (mAlignment & kTextAlignmentCenter) {
        x -= (w - oldW) / 2;
    }
    const int vertical = (mAlignment >> 4) & 3;
    // How far the box moves up along its own axis. Growing from 20 to 30 high gives 0, 5 or 10 for
    // top, middle or bottom held in place.
    const double e = vertical == 1 ? (h - oldH) / 2 : vertical == 2 ? h - oldH : 0;
    double cx = x + w / 2, cy = y + h / 2;
    const double a = self->mdAngle;
    // The frame is stored unrotated and turned about its own centre, so a new size moves the
    // pivot. Turning the new centre about the old one, and shifting by e along the turned vertical
    // axis, keeps the held edge still on a rotated box.
    rotatePoint(&cx, &cy, a, oldCx, oldCy);
    self->mdOriginX = cx - w / 2 + e * std::sin(a);
    self->mdOriginY = cy - h / 2 - e * std::cos(a);
    self->mdSizeX = w;
    self->mdSizeY = h;
    // Comparing sizes is enough: with both unchanged, the shifts above are zero and the origin
    // stays too.
    if (oldW != w || oldH != h)
        self->mbIsLastPathValid = false;
}

// Reading one of the four geometry values settles them all, so a pending change can move the
// origin as well as the size.
double CFTText::GetOriginX() const
{
    ExpandByText();
    return mdOriginX;
}

double CFTText::GetOriginY() const
{
    ExpandByText();
    return mdOriginY;
}

double CFTText::GetSizeX() const
{
    ExpandByText();
    return mdSizeX;
}

double CFTText::GetSizeY() const
{
    ExpandByText();
    return mdSizeY;
}

// --- content and style -----------------------------------------------------------------------

void CFTText::setContentString(const QString &string)
{
    const CCTextAttributes attributes = mText.GetFontAttr(nullptr);
    mText.setString(CDDString(string), &attributes);
    setNeedAutoExpand(true);
}

void CFTText::SetString(const CDDString &string)
{
    // An equal string leaves the box unmarked, so no new fit is made.
    if (string.getData() == mText.plainString())
        return;
    const CCTextAttributes attributes = mText.GetFontAttr(nullptr);
    mText.setString(string, &attributes);
    mText.SetAlignment(textAlignment(mAlignment & 0xF));
    setNeedAutoExpand(true);
}

std::unique_ptr<QTextDocument> CFTText::GetAttributedString() const
{
    return mText.getAttributedString();
}

void CFTText::SetAttributedString(const QTextDocument &text)
{
    mText.setAttributedString(text);
    setNeedAutoExpand(true);
}

const CDDColor *CFTText::GetTextColor() const
{
    return mText.getTextColor();
}

// Colour does not alter the size, so the box is not marked; the cached copy carries the old colour
// and must be dropped explicitly.
void CFTText::SetTextColor(const CDDColor *color)
{
    if (color)
        mText.setTextColor(*color);
    mCapTextValid = false;
}

void CFTText::SetAlignment(textAlignment alignment)
{
    // The value is stored whole, since ExpandByText reads the vertical bits from it; the texts get
    // the horizontal bits alone. For 0x12 (right, middle) they receive 2.
    mAlignment = alignment;
    mText.SetAlignment(textAlignment(mAlignment & 0xF));
    mLabel.SetAlignment(textAlignment(mAlignment & 0xF));
    mCapTextValid = false;
    invalidateShadowImage();
}

void CFTText::SetFilled(bool filled)
{
    mFillBackground = filled;
    invalidateShadowImage();
}

void CFTText::SetFillColor(const CDDColor *color)
{
    if (color)
        mBackgroundColor = *color;
}

void CFTText::SetOpacity(float opacity)
{
    // Acts on the background colour, the same value GetOpacity reads; the text keeps its own
    // colour.
    mBackgroundColor.setOpacity(opacity);
    invalidateShadowImage();
}

void CFTText::SetSpacingCharacter(float kern)
{
    mText.SetSpacingCharacter(kern);
    setNeedAutoExpand(true);
}

void CFTText::loosenKerning()
{
    mLabel.loosenKerning();
    mText.loosenKerning();
    setNeedAutoExpand(true);
}

void CFTText::tightenKerning()
{
    mLabel.tightenKerning();
    mText.tightenKerning();
    setNeedAutoExpand(true);
}

void CFTText::SetSpacingLine(float v)
{
    mText.SetSpacingLine(v);
    setNeedAutoExpand(true);
}

void CFTText::SetFont(const QFont &font)
{
    // An empty box is measured on its label, so the label has to take the new font as well for the
    // box to follow it.
    mLabel.SetFont(font);
    mText.SetFont(font);
    setNeedAutoExpand(true);
}

void CFTText::SetFontSize(const QFont &, double size)
{
    mLabel.SetFontSize(size);
    mText.SetFontSize(size);
    setNeedAutoExpand(true);
}

void CFTText::ChangeFontSize(const QFont &, double delta)
{
    mLabel.ChangeFontSize(delta);
    mText.ChangeFontSize(delta);
    setNeedAutoExpand(true);
}

void CFTText::SetFontAttr(const CCTextAttributes &attributes)
{
    mLabel.SetFontAttr(attributes, true);
    mText.SetFontAttr(attributes, false);
    setNeedAutoExpand(true);
}

void CFTText::setBaseline(float offset)
{
    mLabel.setBaseline(offset);
    mText.setBaseline(offset);
    setNeedAutoExpand(true);
}

void CFTText::changeBaseline(double delta)
{
    mLabel.changeBaseline(delta);
    mText.changeBaseline(delta);
    setNeedAutoExpand(true);
    // Fits at once, so code that reads the frame fields directly after this call sees the new
    // size.
    ExpandByText();
}

void CFTText::setBold(bool bold)
{
    mText.setBold(bold);
    setNeedAutoExpand(true);
}

void CFTText::setItalic(bool italic)
{
    mText.setItalic(italic);
    setNeedAutoExpand(true);
}

void CFTText::outline()
{
    mText.outline();
    setNeedAutoExpand(true);
}

void CFTText::underline()
{
    mText.underline();
    setNeedAutoExpand(true);
}

void CFTText::setTextCapitalization(enTextCapitalization c)
{
    mCapitalization = c;
    mCapTextValid = false;
    // A mapping can lengthen the text, as with the sharp s, so the box needs a new fit as well as
    // a new copy.
    setNeedAutoExpand(true);
}

void CFTText::setLabel(const CDDString &label)
{
    const CCTextAttributes attributes = mLabel.GetFontAttr(nullptr);
    mLabel.setString(label, &attributes);
    setNeedAutoExpand(true);
}

const CDDString *CFTText::getLabel() const
{
    // The caller gets a pointer into this object, and the next call overwrites what it points to.
    mLabelString = mLabel.getString();
    return &mLabelString;
}

// --- editing ---------------------------------------------------------------------------------

void CFTText::startEditText(void *)
{
    setNeedAutoExpand(true);
    if (isEditing())
        return;
    setEditing(true);
    // An older connection goes first, so that one lambda at most is attached to the document.
    QObject::disconnect(mGrowWhileEditing);
    if (QTextDocument *storage = mText.contents())
        mGrowWhileEditing = QObject::connect(storage, &QTextDocument::contentsChanged, storage, [this]() { setNeedAutoExpand(true); });
}

void CFTText::endEditText()
{
    QObject::disconnect(mGrowWhileEditing);
    // The editing state ends before the fit below: while it lasts, getCapTextRef returns the raw
    // content, and the box would be sized without its capitals.
    if (isEditing())
        setEditing(false);
    mCapTextValid = false;
    setNeedAutoExpand(true);
    // Settled now, on the thread that ended the editing (its capitals and size): a PDF export
    // thread that draws the text next only reads it.
    ExpandByText();
}

// --- drawing ---------------------------------------------------------------------------------

void CFTText::Draw(const CDDDrawer *drawer, bool selected, bool, bool output)
{
    if (!drawer)
        return;
    // The first getter fits the box and refreshes the capitalised copy, so the drawing below uses
    // a settled frame and text.
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    const textAlignment alignment = textAlignment(mAlignment);
    // The label is a screen placeholder: an empty text puts nothing into a print or export.
    if (mText.isEmpty() && !isEditing()) {
        if (output)
            return;
        getLabel();
        mLabel.draw(x, y, w, h, false, nullptr, alignment, false, drawer, a, nullptr, nullptr, nullptr,
                    drawer->textAsCurves);
        if (selected)
            drawer->DrawSelectTextRect(x, y, w, h, a);
        return;
    }
    if (HasShadow() && !drawer->shadowPass && !isEditing())
        mShadow.draw(this, drawer);
    getCapTextRef().draw(x, y, w, h, mFillBackground, &mBackgroundColor, alignment, HasShadow(), drawer, a,
                         HasShadow() ? &mShadow : nullptr, IsStroked() ? &mOutlineColor : nullptr,
                         IsStroked() ? &mOutlinePen : nullptr, drawer->textAsCurves);
}

void CFTText::DrawSelection(CDDDrawer *drawer, const CFTCoreView *)
{
    if (!drawer || isEditing())
        return;
    drawer->DrawSelectTextRect(GetOriginX(), GetOriginY(), GetSizeX(), GetSizeY(), GetAngle());
}

// --- hit tests and edge handles --------------------------------------------------------------

CFTComponent *CFTText::PickMe(double px, double py, bool &, double, actionType &action, int)
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    // The point is turned back about the centre instead of turning the box, so the test below can
    // use the upright frame. Its comparisons are strict: a point exactly on an edge is outside.
    if (a != 0)
        rotatePoint(&px, &py, -a, x + w / 2, y + h / 2);
    if (x < px && px < x + w && y < py && py < y + h) {
        action = kActionInside;
        return this;
    }
    return nullptr;
}

// The whole left and right edges are handles, 6 and 14. In the drag code bit 8 means the right
// edge, bit 1 a vertical drag and bit 2 the bottom edge, so both codes resize the width. The left
// edge is tested first and wins on a very narrow box.
int CFTText::PickMyDot(double px, double py, double tol)
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    if (a != 0)
        rotatePoint(&px, &py, -a, x + w / 2, y + h / 2);
    if (!(y < py && py < y + h))
        return 0;
    if (std::fabs(px - x) < tol)
        return 6;
    if (std::fabs(px - (x + w)) < tol)
        return 14;
    return 0;
}

int CFTText::getCursorRectsByType(cursorType type, SRect *out, double tol, pointsOfRectForCursorRects which)
{
    if (isEditing())
        return 0;
    if (type & kCursorRotationBit)
        return CFTComponent::getCursorRectsByType(type, out, tol, which);
    if (type != 0)
        return 0;
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    const double edges[2] = {x, x + w};
    for (int i = 0; i < 2; ++i) {
        double cx = edges[i], cy = y + h / 2;
        if (a != 0)
            rotatePoint(&cx, &cy, a, x + w / 2, y + h / 2);
        // The rectangles stay upright; only their centres turn with the box. With x 10, w 100, y
        // 0, h 20 and tol 3 they start at (7, 0) and (107, 0), each 6 by 20. Passing null for out
        // asks for the count alone.
        if (out)
            out[i] = SRect{cx - tol, cy - h / 2, 2 * tol, h};
    }
    return 2;
}

void CFTText::StartOperation(operModeType mode, const CFTCoreView *view, int modifierFlags, int dot)
{
    // In these modes the width becomes the user's: later fits keep it until the text outgrows it.
    if (mode == 1 || mode == 3 || mode == 5 || mode == 8)
        mDontAutoResize = true;
    CFTComponent::StartOperation(mode, view, modifierFlags, 0);
    mLastOperDot = dot;
    if (mode == 3 || mode == 8)
        TextStartMoveDot(dot);
}

void CFTText::TextStartMoveDot(int code)
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY();
    // The anchor is the position of the dragged edge: for x 100 and w 40, code 14 starts at 140
    // and code 6 at 100. Bit 4, present in both codes, leaves the vertical anchor alone.
    if (!(code & 1))
        mDragAnchorX = (code & 8) ? x + w : x;
    if (!(code & 4))
        mDragAnchorY = (code & 2) ? y + h : y;
    SetMinMax(code);
}

void CFTText::SetMinMax(int code)
{
    CDDText *measured = measuredText();
    if (!measured)
        return;
    // Stretched spacing would make the measured width as wide as the box and block any narrowing.
    // The mark at the end makes the next fit work the spacing out again.
    if ((mAlignment & 0xF) == kTextAlignmentJustified)
        measured->SetJustifiedSpacingCharacter(0);
    const double tw = measured->getContSizeX(), th = measured->getContSizeY();
    const double x = mdOriginX, y = mdOriginY, w = mdSizeX, h = mdSizeY;
    // The box may not become smaller than its text. With x 100, w 80 and a text 50 wide, the right
    // edge stops at 150 and the left edge at 130.
    if (code & 8) {
        mDragMinX = x + tw;
        mDragMaxX = kDragLimit;
    } else {
        mDragMinX = -kDragLimit;
        mDragMaxX = x + w - tw;
    }
    if (code & 2) {
        mDragMinY = y + th;
        mDragMaxY = kDragLimit;
    } else {
        mDragMinY = -kDragLimit;
        mDragMaxY = y + h - th;
    }
    setNeedAutoExpand(true);
}

// The anchor follows the pointer unclamped while the box moves by the clamped difference. With a
// minimum of 150 and the anchor at 180, -50 moves the edge by -30; a following +10 moves it by 0,
// as the pointer is still only at 140.
double CFTText::TextMoveDotX(int code, double d)
{
    auto clamp = [&](double v) { return std::clamp(v, mDragMinX, std::max(mDragMinX, mDragMaxX)); };
    const double a = mDragAnchorX;
    const double r = clamp(a + d) - clamp(a);
    mDragAnchorX = a + d;
    if (code & 8) {
        mdSizeX += r;
    } else {
        // For the left edge, origin and width change by opposite amounts, so the right edge stays
        // where it is.
        mdSizeX -= r;
        mdOriginX += r;
    }
    setNeedAutoExpand(true);
    return r;
}

// Works like TextMoveDotX but leaves the box unmarked: a fit takes the height from the text and
// would undo the dragged one.
double CFTText::TextMoveDotY(int code, double d)
{
    auto clamp = [&](double v) { return std::clamp(v, mDragMinY, std::max(mDragMinY, mDragMaxY)); };
    const double a = mDragAnchorY;
    const double r = clamp(a + d) - clamp(a);
    mDragAnchorY = a + d;
    if (code & 2) {
        mdSizeY += r;
    } else {
        mdSizeY -= r;
        mdOriginY += r;
    }
    return r;
}

void CFTText::MoveDot(int &dot, double dx, double dy, const CFTCoreView *)
{
    const double a = GetAngle();
    // The movement is a vector, so it is turned about (0, 0) into the box's own axes, not about
    // the box's centre.
    if (a != 0)
        rotatePoint(&dx, &dy, -a, 0, 0);
    // Taken before the move, through the getters, so that a pending fit is done first and cannot
    // shift the frame halfway through the drag.
    const double cx0 = GetOriginX() + GetSizeX() / 2, cy0 = GetOriginY() + GetSizeY() / 2;
    if (dot & 1)
        TextMoveDotY(dot, dy);
    else
        TextMoveDotX(dot, dx);
    // Resizing moved the centre along the unrotated axes; turning it about the old centre keeps
    // the opposite edge still on screen.
    if (a != 0) {
        const double w = mdSizeX, h = mdSizeY;
        double cx = mdOriginX + w / 2, cy = mdOriginY + h / 2;
        rotatePoint(&cx, &cy, a, cx0, cy0);
        mdOriginX = cx - w / 2;
        mdOriginY = cy - h / 2;
    }
    mbIsLastPathValid = false;
}

// --- copying and archive ---------------------------------------------------------------------

void CFTText::Copy(const CFTComponent *source)
{
    if (!source || source == this)
        return;
    CFTComponent::Copy(source);
    // This part takes over look and sizing mode but not the source's string or label text. A
    // source of another class gives just what the base class copies.
    if (const auto *text = dynamic_cast<const CFTText *>(source)) {
        mFillBackground = text->mFillBackground;
        mAlignment = text->mAlignment;
        mBackgroundColor = text->mBackgroundColor;
        mText.SetFontAttr(text->mText.GetFontAttr(nullptr), false);
        mDontAutoResize = text->mDontAutoResize;
        mLabel.SetFontAttr(text->mLabel.GetFontAttr(nullptr), true);
    }
    mCapTextValid = false;
    setNeedAutoExpand(true);
}

bool CFTText::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    if (archive.storing)
        ExpandByText(); // the stored frame is the fitted one
    CFTComponent::Serialize(archive, list);
    if (archive.storing) {
        archive.SetData(key_TextStorage2, mText);
        archive.SetData(key_FillBackground, mFillBackground);
        archive.SetData(key_BackColor, mBackgroundColor);
        archive.SetData(key_HorizontalAlignment, mAlignment);
        archive.SetData(key_Label, mLabel);
        archive.SetData(key_ObjectRepresentation, int(mCapitalization));
        archive.SetData(key_DontAutoResize, mDontAutoResize);
        archive.SetData(key_LineNumber, mLineNumber);
        return true;
    }
    archive.GetData(key_TextStorage2, mText);
    archive.GetData(key_FillBackground, &mFillBackground);
    archive.GetData(key_BackColor, &mBackgroundColor);
    archive.GetData(key_HorizontalAlignment, &mAlignment);
    // Without a stored label the localised default is used. It borrows the content's attributes,
    // so the content must be read first, and the grey is set last to override their colour.
    if (!archive.GetData(key_Label, mLabel)) {
        const CCTextAttributes attributes = mText.GetFontAttr(nullptr);
        mLabel.setString(CDDString(FTLocalizedString("TextData", "cc")), &attributes);
        mLabel.setTextColor(CDDColor(labelColor()));
    }
    archive.GetData(key_ObjectRepresentation, &mCapitalization);
    archive.GetData(key_DontAutoResize, &mDontAutoResize);
    archive.GetData(key_LineNumber, &mLineNumber);
    mCapTextValid = false;
    // The stored frame is fitted again at the next geometry read, against the text as it measures
    // here.
    setNeedAutoExpand(true);
    return true;
}
