// The shape component: outlines by kind, line kinds with their own handles, hit tests and
// snapping, the Shift and proportion constraints of handle drags, and the archive keys.

#include "model/CFTBoxField.h"

#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTGeometry.h"
#include "model/FTReadReport.h"
#include "model/FTSnapTable.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// The largest side count read from a document; the inspector offers 3 to 32.
constexpr double kMaxStoredSideCount = 1000;

// Pairs a kind number with the picture name that must match it exactly, case included.
struct KindName
{
    compType kind;
    const char *name;
};

// The file names of the smart-shape pictures and the kinds they yield.
constexpr KindName kKindNames[] = {
    {1, "Rectangle"},
    {8, "Rectangular Triangle Left"},
    {9, "Rectangular Triangle Right"},
    {10, "Rectangular Triangle Up"},
    {11, "Rectangular Triangle Down"},
    {12, "Triangle Left"},
    {13, "Triangle Right"},
    {14, "Triangle Up"},
    {15, "Triangle Down"},
    {16, "Polygon"},
    {17, "Circle"},
    {18, "Diamond"},
    {19, "Pentagon"},
    {20, "Hexagon"},
    {21, "Octagon"},
    {22, "Rounded Rectangle"},
    {23, "Squashed Rectangle"},
    {24, "Cross"},
    {25, "Arrow"},
    {26, "Two-way Arrow"},
    {27, "Donut"},
    {28, "Trapezoid"},
    {29, "Moon"},
    {30, "5-Point Star"},
    {31, "8-Point Star"},
    {32, "32-Point Star"},
    {33, "Cloud"},
    {34, "Callout"},
    {35, "Wave"},
    {36, "Horizontal Line"},
    {37, "Vertical Line"},
    {38, "Left Diagonal Line"},
    {39, "Right Diagonal Line"},
    {45, "Circle Sector"},
};

// Turning about (0, 0) changes only the direction of a movement; a centre elsewhere would shift it
// as well.
void rotateVector(double *dx, double *dy, double angle)
{
    rotatePoint(dx, dy, angle, 0, 0);
}

// Handle codes hold the row in the low two bits (1 top, 2 middle, 3 bottom) and the column in the
// next two (1 left, 2 middle, 3 right). So 5 is top left, 7 bottom left, 13 top right and 15
// bottom right, while 6, 14, 9 and 11 are the middles of the left, right, top and bottom sides.
bool isCorner(int dot)
{
    return dot == 5 || dot == 7 || dot == 13 || dot == 15;
}

} // namespace

CFTBoxField::CFTBoxField(const CFTComponent *tmpl) : CFTBoxField(0, 0, 0, 0, tmpl) {}

CFTBoxField::CFTBoxField(double x, double y, double w, double h, const CFTComponent *tmpl) : CFTComponent(x, y, w, h)
{
    InitStyles(tmpl);
}

// Folder and last suffix are dropped before the comparison, so "Circle.png" in any folder gives
// 17. A name that is not in the table gives 1, the rectangle.
compType CFTBoxField::componentTypeByFileName(const QString &path)
{
    const QString name = QFileInfo(path).completeBaseName();
    for (const KindName &k : kKindNames)
        if (name == QLatin1String(k.name))
            return k.kind;
    return 1;
}

// Takes outline, fill, flips and shadow from the template, or a black outline and a black-to-white
// gradient without one. The template's kind, curve radius and side count are not taken over: the
// shape starts as kind 1 with 0.5 and 5 either way.
void CFTBoxField::InitStyles(const CFTComponent *tmpl)
{
    if (tmpl) {
        mbHasOutline = tmpl->IsStroked();
        mOutlineColor.copy(tmpl->GetStrokeColor());
        SetFirstGradientFillColor(tmpl->GetFirstGradientFillColor());
        SetSecondGradientFillColor(tmpl->GetSecondGradientFillColor());
        SetFilled(tmpl->IsFilled());
        SetFillingType(tmpl->GetFillingType());
        SetFillColor(tmpl->GetFillColor());
        mOutlinePen.width = tmpl->GetStrokeWidth();
        mOutlinePen.style = tmpl->GetLineStyle();
        mbHasShadow = tmpl->HasShadow();
        setFlipX(tmpl->IsFlipX());
        setFlipY(tmpl->IsFlipY());
        if (mbHasShadow)
            mShadow.copy(tmpl->GetShadow());
    } else {
        mbHasOutline = true;
        mOutlineColor = CDDColor(0, 0, 0, 1);
        const CDDColor black(0, 0, 0, 1);
        SetFirstGradientFillColor(&black);
        m_secondGradientColor = CDDColor(1, 1, 1, 1);
        setFlipX(false);
        setFlipY(false);
    }
    mType = 1;
    SetCurveRadius(0.5);
    SetSideCount(5.0);
}

// --- kind and parameters ---------------------------------------------------------------------

void CFTBoxField::setType(compType type)
{
    mType = type;
    double radius = mdCurveRadius, sides = mdSideCount;
    // The current radius and side count go in as starting values, so whatever the drawer leaves
    // alone for this kind is kept.
    CDDDrawer::defaultsForShapeKind(type, &radius, &sides);
    SetCurveRadius(radius);
    if (sides != mdSideCount)
        SetSideCount(sides);
    invalidateShadowImage();
}

bool CFTBoxField::canCurved() const
{
    switch (mType) {
    case 17: case 22: case 23: case 27: case 28: case 29: case 30: case 31: case 32: case 45:
        return true;
    default:
        return false;
    }
}

// Kinds 30, 31, 32 and 45 appear both here and in canCurved, so they have two adjustable
// parameters.
bool CFTBoxField::canChangeSideCount() const
{
    switch (mType) {
    case 16: case 18: case 19: case 30: case 31: case 32: case 45:
        return true;
    default:
        return false;
    }
}

// The outline depends on this value, so the kept path and the shadow image must both be given up
// with it. The range is not checked here.
void CFTBoxField::SetCurveRadius(double r)
{
    mdCurveRadius = r;
    mbIsLastPathValid = false;
    invalidateShadowImage();
}

void CFTBoxField::SetSideCount(double n)
{
    mdSideCount = n;
    mbIsLastPathValid = false;
    invalidateShadowImage();
}

std::set<fillType> CFTBoxField::supportedFillingType() const
{
    if (!canFill())
        return {};
    return {kFillColor, kFillImage, kFillLinearGradient, kFillRadialGradient};
}

// Builds the outline in the unrotated, unflipped frame. Callers pass the flips and the angle on
// separately, or turn the tested point back instead.
QPainterPath CFTBoxField::GetPath() const
{
    const CDDDrawer drawer(false);
    return drawer.PathForShapeKind(mType, GetOriginX(), GetOriginY(), GetSizeX(), GetSizeY(), mdCurveRadius,
                                   mdSideCount);
}

// --- line kinds ------------------------------------------------------------------------------

bool CFTBoxField::isFallingDiagonal() const
{
    // True when the line runs from (x, y) to (x + w, y + h). One flip mirrors a diagonal into the
    // other one, while two flips cancel out: kind 39 flipped in x alone counts as falling, flipped
    // in both directions it does not.
    const bool same = IsFlipX() == IsFlipY();
    return (mType == 38 && same) || (mType == 39 && !same);
}

// For both diagonals the first end is the one on the frame's left edge, which PickMyDot relies on
// when it assigns handle codes. With `unrotated` set the ends stay in the frame's own axes, for
// tests that have turned the pointer back already.
void CFTBoxField::lineEnds(double *ax, double *ay, double *bx, double *by, bool unrotated) const
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    if (mType == 36) {
        *ax = x, *ay = y + h / 2, *bx = x + w, *by = y + h / 2;
    } else if (mType == 37) {
        *ax = x + w / 2, *ay = y, *bx = x + w / 2, *by = y + h;
    } else if (isFallingDiagonal()) {
        *ax = x, *ay = y, *bx = x + w, *by = y + h;
    } else {
        *ax = x, *ay = y + h, *bx = x + w, *by = y;
    }
    if (!unrotated && a != 0) {
        rotatePoint(ax, ay, a, x + w / 2, y + h / 2);
        rotatePoint(bx, by, a, x + w / 2, y + h / 2);
    }
}

// --- drawing ---------------------------------------------------------------------------------

void CFTBoxField::Draw(const CDDDrawer *drawer, bool, bool, bool)
{
    if (!drawer)
        return;
    // The shadow pass skips this step, so that a shadow does not get a shadow of its own.
    if (HasShadow() && !drawer->shadowPass)
        mShadow.draw(this, drawer);
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    // Lines have no area to fill, so without a stroke nothing but the shadow is drawn. Kinds 36 to
    // 39 become separator numbers 0 to 3.
    if (isLineKind(mType)) {
        if (IsStroked())
            drawer->DrawSeparator(x, y, w, h, a, mType - 36, &mOutlineColor, &mOutlinePen, IsFlipX(), IsFlipY());
        return;
    }
    const QPainterPath path = GetPath();
    if (path.isEmpty())
        return;
    // A null colour or pen tells the drawer to leave out the stroke or the fill.
    drawer->StrokeAndFillFigure(path, x, y, w, h, a, IsStroked() ? &mOutlineColor : nullptr,
                                IsStroked() ? &mOutlinePen : nullptr, IsFilled() ? &mColor : nullptr, IsFlipX(),
                                IsFlipY());
}

void CFTBoxField::DrawSelection(CDDDrawer *drawer, const CFTCoreView *view)
{
    if (!drawer || !view)
        return;
    if (!isLineKind(mType)) {
        CFTComponent::DrawSelection(drawer, view);
        return;
    }
    const double scale = FTViewHooks::scale ? FTViewHooks::scale(view) : drawer->scale;
    // Dividing by the scale keeps the handles the same size on screen: at scale 2 they are 2.25
    // units wide. A scale of zero or less counts as 1.
    const double d = 4.5 / (scale > 0 ? scale : 1.0);
    double ax, ay, bx, by;
    lineEnds(&ax, &ay, &bx, &by, false);
    drawer->DrawDot(ax - d / 2, ay - d / 2, d, d);
    drawer->DrawDot(bx - d / 2, by - d / 2, d, d);
}

// --- hit tests -------------------------------------------------------------------------------

CFTComponent *CFTBoxField::PickMe(double px, double py, bool &flag, double tol, actionType &action, int n)
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    // The pointer is turned back about the frame's centre, so the tests below can work with the
    // unrotated shape.
    if (a != 0)
        rotatePoint(&px, &py, -a, x + w / 2, y + h / 2);
    // An unfilled rectangle is decided by the base class's test alone. Its action lands in a
    // scratch variable because a hit here is reported as inside.
    if (!IsFilled() && mType == 1) {
        actionType scratch = action;
        if (CFTComponent::PickMe(px, py, flag, tol, scratch, n)) {
            action = kActionInside;
            return this;
        }
        return nullptr;
    }
    if (hitUnrotated(px, py, tol)) {
        // A hit on a line leaves the caller's action as it was.
        if (!isLineKind(mType))
            action = kActionInside;
        return this;
    }
    // Outside the outline, the frame itself may still be hit when `flag` is set; that is reported
    // as a different action, so callers can tell the two cases apart.
    if (flag && !isLineKind(mType)) {
        actionType scratch = action;
        if (CFTComponent::PickMe(px, py, flag, tol, scratch, n)) {
            action = kActionOnFrame;
            return this;
        }
    }
    return nullptr;
}

// Follows the same path as PickMe but answers only yes or no. It has no special case for the
// unfilled rectangle, whose inside therefore counts as a hit.
bool CFTBoxField::TestMe(double px, double py, bool &flag, double tol)
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    if (a != 0)
        rotatePoint(&px, &py, -a, x + w / 2, y + h / 2);
    if (hitUnrotated(px, py, tol))
        return true;
    if (flag && !isLineKind(mType)) {
        actionType scratch = kActionNone;
        return CFTComponent::PickMe(px, py, flag, tol, scratch, 0) != nullptr;
    }
    return false;
}

// The point is in the unrotated frame; answers whether the outline (or line) holds it.
bool CFTBoxField::hitUnrotated(double px, double py, double tol) const
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY();
    if (isLineKind(mType)) {
        double ax, ay, bx, by;
        lineEnds(&ax, &ay, &bx, &by, true);
        // A thick line can be picked across its whole stroke: with a pen of 10 and a tolerance of
        // 3 the reach is 5.
        return IsPointInRect(px, py, ax, ay, bx, by, std::max(tol, mOutlinePen.width / 2));
    }
    const QPainterPath path = GetPath();
    if (!path.isEmpty()) {
        const CDDDrawer drawer(false);
        if (drawer.IsPointInPath(path, px, py, x, y, w, h, IsFlipX(), IsFlipY()))
            return true;
    }
    // Kind 29 with a curve radius above 0.7 is also hit anywhere strictly inside its frame, not
    // just inside its outline.
    return mType == 29 && mdCurveRadius > 0.7 && x < px && px < x + w && y < py && py < y + h;
}

int CFTBoxField::PickMyDot(double px, double py, double tol)
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    if (a != 0)
        rotatePoint(&px, &py, -a, x + w / 2, y + h / 2);
    if (!isLineKind(mType))
        return CFTComponent::PickMyDot(px, py, tol);
    double ax, ay, bx, by;
    lineEnds(&ax, &ay, &bx, &by, true);
    int codeA = 0, codeB = 0;
    if (mType == 36) {
        codeA = 6, codeB = 14;
    } else if (mType == 37) {
        codeA = 9, codeB = 11;
    } else if (isFallingDiagonal()) {
        codeA = 5, codeB = 15;
    } else {
        codeA = 7, codeB = 13;
    }
    // Both offsets must be strictly below the tolerance, so the target is a square around the end
    // and a tolerance of 0 hits nothing.
    auto hit = [&](double ex, double ey) { return std::fabs(px - ex) < tol && std::fabs(py - ey) < tol; };
    int result = 0;
    // On a very short line the pointer can be near both ends, and the later test wins. The order
    // makes that the bottom end of a diagonal or vertical line (7, 15 or 11) and the right end of
    // a horizontal one (14).
    const bool rising = !(mType == 36 || mType == 37) && !isFallingDiagonal();
    if (rising) {
        if (hit(bx, by))
            result = codeB;
        if (hit(ax, ay))
            result = codeA;
    } else {
        if (hit(ax, ay))
            result = codeA;
        if (hit(bx, by))
            result = codeB;
    }
    return result;
}

void CFTBoxField::GetDotCoord(int dot, double *px, double *py) const
{
    if (!px || !py)
        return;
    // Diagonals end in the corners of their frame, so the base class's handle positions fit them.
    // Horizontal and vertical lines run through the middle of the frame and need their own,
    // matching the codes from PickMyDot.
    if (mType != 36 && mType != 37) {
        CFTComponent::GetDotCoord(dot, px, py);
        return;
    }
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    if (dot == 9 || dot == 11)
        *px = x + w / 2;
    else if (dot == 6)
        *px = x;
    else if (dot == 14)
        *px = x + w;
    if (dot == 6 || dot == 14)
        *py = y + h / 2;
    else if (dot == 9)
        *py = y;
    else if (dot == 11)
        *py = y + h;
    if (a != 0)
        rotatePoint(px, py, a, x + w / 2, y + h / 2);
}

int CFTBoxField::getCursorRectsByType(cursorType type, SRect *out, double tol, pointsOfRectForCursorRects which)
{
    if (!isLineKind(mType))
        return CFTComponent::getCursorRectsByType(type, out, tol, 0);
    const double a = GetAngle();
    if (type & kCursorRotationBit)
        return CFTComponent::getCursorRectsByType(type, out, tol, isFallingDiagonal() ? 1 : 2);
    if (mType == 36 || mType == 37)
        return 0;
    int t = type;
    // Between 45 and 135 degrees of rotation, in either direction, a diagonal leans the other way
    // on screen, so cursor types 2 and 3 change places. At 90 degrees the difference is 0 and they
    // swap; at 30 degrees it is 60 degrees and they stay.
    if (a != 0 && std::fabs(M_PI / 2 - std::fabs(a)) < M_PI / 4 && (t == 2 || t == 3))
        t = t == 2 ? 3 : 2;
    const double w = GetSizeX(), h = GetSizeY();
    const double len = std::sqrt(w * w + h * h);
    // The exact comparison holds when the line is not rotated (cosine 1) or turned by a quarter
    // (sine 1).
    const bool square = len * std::sin(a) == len || len * std::cos(a) == len;
    const int wanted = isFallingDiagonal() ? 2 : 3;
    if (t == wanted || ((type == 0 || type == 1) && square))
        return CFTComponent::getCursorRectsByType(type, out, tol, which);
    return 0;
}

bool CFTBoxField::isIntersectRect(double x1, double y1, double x2, double y2)
{
    // Only lines are tested by their stroke; other kinds leave the answer to the base class.
    if (!isLineKind(mType))
        return CFTComponent::isIntersectRect(x1, y1, x2, y2);
    return IsIntersectRect(x1, y1, x2, y2);
}

bool CFTBoxField::IsIntersectRect(double x1, double y1, double x2, double y2) const
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    const double p = mOutlinePen.width;
    const double phi = std::atan2(h, w);
    // Half the pen width, split into its x and y parts at right angles to the diagonal: for a
    // square frame and a pen of 2, both are about 0.71.
    const double s = std::sin(phi) * p / 2, c = std::cos(phi) * p / 2;
    double qx[4], qy[4];
    if (mType == 36) {
        const double qxs[4] = {x, x + w, x + w, x}, qys[4] = {y + h / 2 - p / 2, y + h / 2 - p / 2, y + h / 2 + p / 2,
                                                                y + h / 2 + p / 2};
        std::copy(qxs, qxs + 4, qx), std::copy(qys, qys + 4, qy);
    } else if (mType == 37) {
        const double qxs[4] = {x + w / 2 - p / 2, x + w / 2 + p / 2, x + w / 2 + p / 2, x + w / 2 - p / 2},
                     qys[4] = {y, y, y + h, y + h};
        std::copy(qxs, qxs + 4, qx), std::copy(qys, qys + 4, qy);
    } else if (isFallingDiagonal()) {
        const double qxs[4] = {x + s, x + w - s, x + w + s, x - s}, qys[4] = {y - c, y + h + c, y + h - c, y + c};
        std::copy(qxs, qxs + 4, qx), std::copy(qys, qys + 4, qy);
    } else {
        const double qxs[4] = {x - s, x + w + s, x + w - s, x + s}, qys[4] = {y + h - c, y + c, y - c, y + h + c};
        std::copy(qxs, qxs + 4, qx), std::copy(qys, qys + 4, qy);
    }
    if (a != 0)
        for (int i = 0; i < 4; ++i)
            rotatePoint(&qx[i], &qy[i], a, x + w / 2, y + h / 2);
    // The rectangle may be given from any corner, as when it is dragged upwards or to the left, so
    // its sides are put in order before they are compared.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const double minX = *std::min_element(qx, qx + 4), maxX = *std::max_element(qx, qx + 4);
    const double minY = *std::min_element(qy, qy + 4), maxY = *std::max_element(qy, qy + 4);
    // Bounding boxes that are apart settle most of the work before the finer tests.
    if (maxX < x1 || minX > x2 || maxY < y1 || minY > y2)
        return false;
    for (int i = 0; i < 4; ++i)
        if (x1 < qx[i] && qx[i] < x2 && y1 < qy[i] && qy[i] < y2)
            return true;
    const double rx[5] = {x1, x2, x2, x1, x1}, ry[5] = {y1, y1, y2, y2, y1};
    // A long line can cross the rectangle with no stroke corner inside it, so each stroke edge is
    // also tested against each side. The repeated fifth point closes the rectangle.
    for (int i = 0; i < 4; ++i) {
        const int n = (i + 1) % 4;
        for (int j = 0; j < 4; ++j)
            if (IsLinesIntersected(rx[j], ry[j], rx[j + 1], ry[j + 1], qx[i], qy[i], qx[n], qy[n]))
                return true;
    }
    return false;
}

// --- handle drags ----------------------------------------------------------------------------

void CFTBoxField::StartOperation(operModeType mode, const CFTCoreView *view, int modifierFlags, int dot)
{
    CFTComponent::StartOperation(mode, view, modifierFlags, dot);
    // Remembers where the dragged handle starts. ModifyVectorForConstrain adds each movement to
    // this point, which then shows where the handle would be without constraints.
    if (mode == 3 || mode == 5 || mode == 8)
        GetDotCoord(dot, &mdOperDotX, &mdOperDotY);
}

void CFTBoxField::MoveDot(int &dot, double dx, double dy, const CFTCoreView *view)
{
    const double a = GetAngle();
    if (a != 0)
        rotateVector(&dx, &dy, -a);
    // The centre has to be read before the base class resizes the frame: rotation is about the
    // centre, so a resize that shifts it would otherwise move the whole rotated shape.
    const double cx0 = GetOriginX() + GetSizeX() / 2, cy0 = GetOriginY() + GetSizeY() / 2;
    // The base call may change `dot`, so the old code is kept for flipForCrossedDot to compare
    // with.
    const int before = dot;
    CFTComponent::MoveDot(dot, dx, dy, view);
    flipForCrossedDot(before, dot);
    turnCentreAbout(a, cx0, cy0);
}

void CFTBoxField::ModifyVectorForConstrain(int dot, double *dx, double *dy, int modifierFlags)
{
    if (!dx || !dy)
        return;
    // The unconstrained movement is added before any return, since later calls measure from the
    // sum.
    mdOperDotX += *dx;
    mdOperDotY += *dy;
    if (modifierFlags & kShiftKeyMask) {
        if (mType == 38)
            constrainLine(dot, dx, dy);
        return;
    }
    if (mLastOperDot == 0)
        return;
    if (mType == 39) {
        constrainLine(dot, dx, dy);
        return;
    }
    if (isLineKind(mType))
        return;
    // Proportions of the frame when the operation began.
    const double a = GetAngle();
    // Proportions hold along the frame's own axes, so the movement is turned into them here and
    // turned back at the end.
    if (a != 0)
        rotateVector(dx, dy, -a);
    if (isCorner(dot)) {
        // Moving the top right or bottom left corner outwards changes x and y in opposite
        // directions, hence the minus sign. With a starting size of 200 by 100, a dx of 20 gives a
        // dy of 10 at handle 15 and -10 at handle 13. The longer side leads, and a size of zero
        // leaves the movement alone.
        const double sign = (dot == 13 || dot == 7) ? -1 : 1;
        if (mdLastSizeX >= mdLastSizeY) {
            if (mdLastSizeX != 0)
                *dy = sign * mdLastSizeY * *dx / mdLastSizeX;
        } else if (mdLastSizeY != 0) {
            *dx = sign * mdLastSizeX * *dy / mdLastSizeY;
        }
    }
    if (a != 0)
        rotateVector(dx, dy, a);
}

// Snaps the dragged end so the line runs horizontally, vertically or at 45 degrees.
void CFTBoxField::constrainLine(int dot, double *dx, double *dy) const
{
    double ex = 0, ey = 0;
    GetDotCoord(dot, &ex, &ey);
    // The distance from the handle's present place to the unconstrained one, which can differ from
    // the last movement once earlier ones were constrained.
    const double mx = mdOperDotX - ex, my = mdOperDotY - ey;
    double left = GetOriginX(), top = GetOriginY(), W = GetSizeX(), H = GetSizeY();
    int code = dot;
    // A rotated line is treated by its real ends: their bounding box replaces the frame, and the
    // handle code is corrected to the corner the end now occupies. XOR with 10 gives the opposite
    // corner, 5 with 15 and 7 with 13. Bit 2 marks the bottom and bit 8 the right.
    if (GetAngle() != 0) {
        double p1x = 0, p1y = 0, p2x = 0, p2y = 0;
        GetDotCoord(dot, &p1x, &p1y);
        GetDotCoord(dot ^ 10, &p2x, &p2y);
        left = std::min(p1x, p2x);
        top = std::min(p1y, p2y);
        W = std::fabs(p1x - p2x);
        H = std::fabs(p1y - p2y);
        if (p1y > p2y)
            code |= 0x2;
        else if (p1y < p2y)
            code &= ~0x2;
        if (p1x > p2x)
            code |= 0x8;
        else if (p1x < p2x)
            code &= ~0x8;
    }
    const double W0 = W, H0 = H;
    const int codeBefore = code;
    CFTComponent::ChangeBoundWithDot(code, mx, my, left, top, W, H, true);
    if (H == 0 || W / H > 2.0) {
        *dx = mx;
        *dy = (codeBefore & 0x2) ? -H0 : H0;
    } else if (W / H < 0.5) {
        *dx = (codeBefore & 0x8) ? -W0 : W0;
        *dy = my;
    } else if (W / H > 1.0) {
        *dy = (code & 0x2) ? W - H0 : H0 - W;
        *dx = (code & 0x8) ? W - W0 : W0 - W;
    } else {
        *dx = (code & 0x8) ? H - W0 : W0 - H;
        *dy = (code & 0x2) ? H - H0 : H0 - H;
    }
}

// --- snapping --------------------------------------------------------------------------------

int CFTBoxField::snapArray(float *out, bool horizontal) const
{
    double ax, ay, bx, by;
    lineEnds(&ax, &ay, &bx, &by, false);
    double first = horizontal ? ax : ay, second = horizontal ? bx : by;
    // Rotation can make the ends change places on an axis, so the smaller value is put first
    // again.
    if (GetAngle() != 0 && first > second)
        std::swap(first, second);
    // Ends at 10 and 50 give 10, 50 and the middle, 30.
    return FTSnapValues(out, first, second, (first + second) / 2);
}

int CFTBoxField::getXSnapArrayFrom(float *out) const
{
    return isLineKind(mType) ? snapArray(out, true) : CFTComponent::getXSnapArrayFrom(out);
}

int CFTBoxField::getYSnapArrayFrom(float *out) const
{
    return isLineKind(mType) ? snapArray(out, false) : CFTComponent::getYSnapArrayFrom(out);
}

float CFTBoxField::getMinSnapXFrom() const
{
    if (mType != 36 && mType != 37)
        return CFTComponent::getMinSnapXFrom();
    double ax, ay, bx, by;
    lineEnds(&ax, &ay, &bx, &by, false);
    return float(std::min(ax, bx));
}

float CFTBoxField::getMaxSnapXFrom() const
{
    if (mType != 36 && mType != 37)
        return CFTComponent::getMaxSnapXFrom();
    double ax, ay, bx, by;
    lineEnds(&ax, &ay, &bx, &by, false);
    return float(std::max(ax, bx));
}

float CFTBoxField::getMinSnapYFrom() const
{
    // An unrotated horizontal line has equal lowest and highest y values: with y 10 and a frame
    // height of 20, both are 20. The empty part of its frame is thus ignored.
    if (mType != 36 && mType != 37)
        return CFTComponent::getMinSnapYFrom();
    double ax, ay, bx, by;
    lineEnds(&ax, &ay, &bx, &by, false);
    return float(std::min(ay, by));
}

float CFTBoxField::getMaxSnapYFrom() const
{
    if (mType != 36 && mType != 37)
        return CFTComponent::getMaxSnapYFrom();
    double ax, ay, bx, by;
    lineEnds(&ax, &ay, &bx, &by, false);
    return float(std::max(ay, by));
}

// --- archive ---------------------------------------------------------------------------------

bool CFTBoxField::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    if (!archive.storing) {
        // The kind decides which base keys apply (a line is always stroked, so its outline
        // colour and pen are stored even with "Stroke" off): read it before the base keys.
        archive.GetData(key_ComponentType, &mType);
    }
    CFTComponent::Serialize(archive, list);
    if (archive.storing) {
        archive.SetData(key_ComponentType, int(mType));
        archive.SetData(key_SideCount, mdSideCount);
        archive.SetData(key_CurveRadius, mdCurveRadius);
    } else {
        double sides = mdSideCount;
        if (archive.GetData(key_SideCount, &sides)) {
            // The outline has a point per side: a damaged count of billions would never draw.
            if (std::fabs(sides) <= kMaxStoredSideCount) {
                mdSideCount = sides;
            } else {
                // A NaN fails the comparison too and ends up here. The current count is kept,
                // reading goes on, and the message also reaches the read report if one is active.
                const QString message =
                    QStringLiteral("A shape's side count of %1 was not read; it keeps %2").arg(sides).arg(mdSideCount);
                qWarning().noquote() << message;
                if (FTReadReport *report = FTReadReport::current())
                    report->messages << message;
            }
        }
        archive.GetData(key_CurveRadius, &mdCurveRadius);
        // Loading writes the members directly and bypasses the setters, so the kept path and
        // shadow image have to be dropped here.
        mbIsLastPathValid = false;
        invalidateShadowImage();
    }
    return true;
}
