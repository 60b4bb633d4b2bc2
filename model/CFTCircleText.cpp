// The circle text: direction, glyph picking, proportional corner drags.

#include "model/CFTCircleText.h"

#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTBundle.h"

#include <QTextDocument>

#include <algorithm>
#include <cmath>

CFTCircleText::CFTCircleText(const CFTComponent *tmpl) : CFTText(tmpl, true)
{
    // The body runs after CFTText is built, so the call inside to the virtual
    // SetRightTextDirection reaches this class's version and not one of a further subclass.
    initCircle();
}

CFTCircleText::CFTCircleText(double x, double y, double w, double h, const CFTComponent *tmpl)
    : CFTText(x, y, w, h, tmpl, true)
{
    initCircle();
}

CFTCircleText::CFTCircleText(double x, double y, const CFTComponent *tmpl) : CFTText(x, y, tmpl, true)
{
    initCircle();
    setContentString(FTLocalizedString("Sample Circular Text", "cc"));
}

// Shared by the three constructors. Without it the alignment would lack the 0x40 bit that
// GetRightTextDirection reads, though the start angle and the inverted flag already default to the
// top.
void CFTCircleText::initCircle()
{
    mFormatString = CDDString(QString());
    mDelimiterString = CDDString(QString());
    mGlyphLocations.clear();
    SetRightTextDirection(true);
}

std::function<void(CFTCircleText *)> &CFTCircleText::editorHook()
{
    static std::function<void(CFTCircleText *)> hook;
    return hook;
}

// Sets the start angle, the inverted flag and the alignment bit together, since drawing takes all
// three. The mask 0xF keeps the low alignment bits and drops both direction bits before one is
// added: 0x41 turned to the bottom gives 0x41 & 0xF = 1, then 1 | 0x20 = 0x21.
void CFTCircleText::SetRightTextDirection(bool top)
{
    if (top) {
        mStartAngle = float(M_PI / 2);
        mInverted = false;
        CFTText::SetAlignment(textAlignment((mAlignment & 0xF) | kAlongTop));
    } else {
        mStartAngle = float(-M_PI / 2);
        mInverted = true;
        CFTText::SetAlignment(textAlignment((mAlignment & 0xF) | kAlongBottom));
    }
}

void CFTCircleText::startEditText(void *)
{
    // The editing flag is set before the hook runs, so an editor opened by it already finds
    // isEditing() true. With an empty hook the flag is still set, and endEditText clears it.
    setEditing(true);
    if (editorHook())
        editorHook()(this);
}

void CFTCircleText::endEditText()
{
    setEditing(false);
}

void CFTCircleText::SetObjectData(void *data)
{
    if (!data)
        return;
    // The cast is unchecked, so a caller must pass the address of a QVariant. A variant without a
    // QTextDocument makes the qobject_cast null and leaves the text as it was.
    const QVariant &value = *static_cast<const QVariant *>(data);
    if (value.typeId() == QMetaType::QString) {
        setContentString(value.toString());
    } else if (auto *doc = qobject_cast<QTextDocument *>(value.value<QObject *>())) {
        SetAttributedString(*doc);
    }
}

// --- drawing ---------------------------------------------------------------------------------

void CFTCircleText::Draw(const CDDDrawer *drawer, bool, bool, bool)
{
    if (!drawer)
        return;
    // An ordinary draw drops the cached shadow image, so the shadow follows the current glyphs;
    // while editing the image is kept. The shadow goes first so that the text lies over it, and a
    // shadow pass skips both steps.
    if (!drawer->shadowPass && !isEditing())
        invalidateShadowImage();
    if (HasShadow() && !drawer->shadowPass)
        mShadow.draw(this, drawer);
    // mGlyphLocations goes in by address; PickMe and isIntersectRect work from the same list.
    mText.drawCircleText(mdOriginX, mdOriginY, mdSizeX, mdSizeY, mFillBackground, &mBackgroundColor, drawer, mdAngle,
                         mStartAngle, mInverted, textAlignment(mAlignment), &mGlyphLocations);
}

void CFTCircleText::DrawSelection(CDDDrawer *drawer, const CFTCoreView *view)
{
    CFTComponent::DrawSelection(drawer, view);
}

int CFTCircleText::getCursorRectsByType(cursorType type, SRect *out, double tol, pointsOfRectForCursorRects which)
{
    return CFTComponent::getCursorRectsByType(type, out, tol, which);
}

// --- picking ---------------------------------------------------------------------------------

QRectF CFTCircleText::glyphBox(const FTAGlyphLocation &g)
{
    // The corners turn about the glyph's own point (x, y), and the extremes of the four give the
    // box. A glyph 10 wide and 20 high at a quarter turn yields a box 20 wide and 10 high.
    double xs[4] = {g.x, g.x + g.width, g.x + g.width, g.x};
    double ys[4] = {g.y, g.y, g.y + g.height, g.y + g.height};
    for (int i = 0; i < 4; ++i)
        rotatePoint(&xs[i], &ys[i], g.angle, g.x, g.y);
    const auto [minX, maxX] = std::minmax_element(xs, xs + 4);
    const auto [minY, maxY] = std::minmax_element(ys, ys + 4);
    return QRectF(QPointF(*minX, *minY), QPointF(*maxX, *maxY));
}

CFTComponent *CFTCircleText::PickMe(double px, double py, bool &flag, double, actionType &action, int)
{
    const double x = mdOriginX, y = mdOriginY, w = mdSizeX, h = mdSizeY;
    if (!(x < px && px < x + w && y < py && py < y + h))
        return nullptr;
    // With no glyph locations there is nothing finer to test, so the whole frame counts as inside.
    if (mGlyphLocations.empty()) {
        action = kActionInside;
        return this;
    }
    for (const FTAGlyphLocation &g : mGlyphLocations) {
        const QRectF box = glyphBox(g);
        if (box.left() < px && px < box.right() && box.top() < py && py < box.bottom()) {
            action = kActionInside;
            return this;
        }
    }
    // Inside the frame but off the glyphs: the caller's flag decides between a hit on the frame
    // and no hit, which leaves the hollow of the ellipse open to objects beneath.
    if (flag) {
        action = kActionOnFrame;
        return this;
    }
    return nullptr;
}

bool CFTCircleText::TestMe(double px, double py, bool &, double)
{
    const double x = mdOriginX, y = mdOriginY, w = mdSizeX, h = mdSizeY;
    // Turning the point back by the angle about the centre lets it be compared with the upright
    // frame. The comparisons are strict, so a point on the border is outside.
    if (mdAngle != 0)
        rotatePoint(&px, &py, -mdAngle, x + w / 2, y + h / 2);
    return x < px && px < x + w && y < py && py < y + h;
}

int CFTCircleText::PickMyDot(double px, double py, double tol)
{
    const double x = mdOriginX, y = mdOriginY, w = mdSizeX, h = mdSizeY;
    if (mdAngle != 0)
        rotatePoint(&px, &py, -mdAngle, x + w / 2, y + h / 2);
    return CFTComponent::PickMyDot(px, py, tol);
}

bool CFTCircleText::isIntersectRect(double x1, double y1, double x2, double y2)
{
    if (mGlyphLocations.empty())
        return CFTComponent::isIntersectRect(x1, y1, x2, y2);
    // The corners may come in any order, depending on the drag direction; the overlap test below
    // needs them sorted.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    for (const FTAGlyphLocation &g : mGlyphLocations) {
        const QRectF box = glyphBox(g);
        // Boxes that merely touch do not count: a glyph ending at x = 100 misses a rectangle
        // starting at 100. A rectangle lying wholly in the empty middle hits nothing.
        if (box.left() < x2 && x1 < box.right() && box.top() < y2 && y1 < box.bottom())
            return true;
    }
    return false;
}

// --- resizing --------------------------------------------------------------------------------

void CFTCircleText::StartOperation(operModeType mode, const CFTCoreView *view, int modifierFlags, int dot)
{
    CFTComponent::StartOperation(mode, view, modifierFlags, dot);
}

void CFTCircleText::MoveDot(int &dot, double dx, double dy, const CFTCoreView *view)
{
    // The drag is a vector, not a point, so it is turned about (0, 0) into the frame's own axes.
    if (mdAngle != 0)
        rotatePoint(&dx, &dy, -mdAngle, 0, 0);
    // Size, centre and proportions must be taken before the base call, which changes the frame.
    const double oldW = mdSizeX, oldH = mdSizeY;
    const float cx = float(mdOriginX + oldW / 2), cy = float(mdOriginY + oldH / 2);
    const bool taller = oldH > oldW;
    const double r = taller ? (oldH != 0 ? oldW / oldH : 1) : (oldW != 0 ? oldH / oldW : 1);
    const int before = dot;
    CFTComponent::MoveDot(dot, dx, dy, view);
    // The base call may change dot when a handle crosses the opposite edge. A change from 9 to 11
    // differs in bit 0x2 and flips the direction; 6 to 14 differs in 0x8 and does not.
    if (dot != before && ((dot ^ before) & 0x2))
        SetRightTextDirection(!GetRightTextDirection());
    // The base moves one side; doubling the change grows both. A width of 100 dragged to 110
    // becomes 120, and one dragged to 40 would be -20 and is held at 0.
    double w = std::max(0.0, 2 * mdSizeX - oldW);
    double h = std::max(0.0, 2 * mdSizeY - oldH);
    const bool edgeMiddle = dot == 6 || dot == 14 || dot == 9 || dot == 11;
    // Corners keep the proportions by deriving the shorter side from the longer. A 200 by 100 box
    // has r = 0.5; if the base gives 220 by 130, w is 240 and h becomes 120 instead of 160. Edge
    // handles change the proportions freely.
    if (!edgeMiddle) {
        if (taller)
            w = r * h;
        else
            h = r * w;
    }
    // The fields are written directly, without SetSize and SetOrigin, so the path flag and the
    // shadow image have to be invalidated here.
    mdSizeX = w;
    mdSizeY = h;
    mdOriginX = double(cx) - w / 2;
    mdOriginY = double(cy) - h / 2;
    mbIsLastPathValid = false;
    invalidateShadowImage();
}

// --- archive ---------------------------------------------------------------------------------

bool CFTCircleText::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    CFTText::Serialize(archive, list);
    if (archive.storing) {
        archive.SetData(key_TextRotationAngle, mStartAngle);
        archive.SetData(key_CircleTextIsInverted, mInverted);
        archive.SetData(key_FormatString, mFormatString);
        archive.SetData(key_DelimiterString, mDelimiterString);
        return true;
    }
    // Angle and flag are read straight into the fields, not derived through SetRightTextDirection,
    // so the record's values must agree with the alignment that CFTText reads.
    archive.GetData(key_TextRotationAngle, &mStartAngle);
    archive.GetData(key_CircleTextIsInverted, &mInverted);
    archive.GetData(key_FormatString, &mFormatString);
    archive.GetData(key_DelimiterString, &mDelimiterString);
    return true;
}
