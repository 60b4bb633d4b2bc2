// Handles, hit testing, cursor rectangles, snap values and bounds of the component base.

#include "model/CFTComponent.h"

#include "foundation/CCEnvironmentServices.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTObjectsGeometry.h"
#include "model/FTSnapTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers geometric questions about a component's frame: which handle or edge a point hits, how a
// drag changes the frame, where cursors and snap lines lie and how large the drawn bounds are. The
// stored frame is unrotated, and the angle, in radians, turns it about its centre; methods that
// need the turned shape compute its corners on demand. A handle is a number that packs column and
// row into bits, shared by picking, placing, dragging and flipping. Tolerance tests are strict, so
// a tolerance of zero hits nothing.
bool near(double tol, double a, double b)
{
    return tol > std::fabs(a - b);
}

// The order runs round the frame, so corner i and corner (i + 1) % 4 always share an edge and i
// and i + 2 are opposite.
struct Corners
{
    double x[4];
    double y[4];
};

// The frame's corners (x, y), (x + w, y), (x + w, y + h), (x, y + h) turned about the centre.
Corners rotatedCorners(double x, double y, double w, double h, double angle)
{
    Corners c{{x, x + w, x + w, x}, {y, y, y + h, y + h}};
    if (angle != 0) {
        const double cx = x + w / 2, cy = y + h / 2;
        for (int i = 0; i < 4; ++i)
            rotatePoint(&c.x[i], &c.y[i], angle, cx, cy);
    }
    return c;
}

// Twice the signed area of the triangle a, b, p. Its sign tells on which side of the line through
// a and b the point lies, and zero means on the line.
double cross(double ax, double ay, double bx, double by, double px, double py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Proper crossing: each segment's end points lie strictly on opposite sides of the other.
bool segmentsCross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    // Segments that merely touch or lie on one line give a zero here and do not count as crossing.
    const double d1 = cross(x1, y1, x2, y2, x3, y3), d2 = cross(x1, y1, x2, y2, x4, y4);
    const double d3 = cross(x3, y3, x4, y4, x1, y1), d4 = cross(x3, y3, x4, y4, x2, y2);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

} // namespace

// The handle number is column plus row. Columns are 4 left, 8 middle, 12 right; rows are 1 top, 2
// middle, 3 bottom. The bottom right handle is thus 12 + 3 = 15. Zero means no handle. The point
// is compared with the frame as given, without any angle.
int CFTComponent::PickDot(double px, double py, double tol, double x, double y, double w, double h)
{
    int column = 0;
    // The edges are tried before the middle, so on a frame narrower than the tolerance the left
    // column wins.
    if (near(tol, px, x))
        column = 4;
    else if (near(tol, px, x + w))
        column = 12;
    else if (near(tol, px, x + w / 2))
        column = 8;
    // The middle row is refused for the middle column, because the centre, which would be 10, is
    // not a handle.
    int row = 0;
    if (near(tol, py, y))
        row = 1;
    else if (near(tol, py, y + h))
        row = 3;
    else if (column != 8 && near(tol, py, y + h / 2))
        row = 2;
    return column && row ? column + row : 0;
}

int CFTComponent::PickMyDot(double px, double py, double tol)
{
    return PickDot(px, py, tol, GetOriginX(), GetOriginY(), GetSizeX(), GetSizeY());
}

// Unpacks the number by bits: 8 without 4 is the middle column, 8 with 4 the right one, and the
// row bits 2 and 1 work the same way. Handle 11 is 8 + 3, the middle of the bottom edge.
void CFTComponent::GetDotCoord(int dot, double *px, double *py) const
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY();
    if (px)
        *px = (dot & 8) ? ((dot & 4) ? x + w : x + w / 2) : x;
    if (py)
        *py = (dot & 2) ? ((dot & 1) ? y + h : y + h / 2) : y;
    // Turning needs both coordinates, so a caller that asks for only one gets the unrotated value.
    if (px && py && GetAngle() != 0)
        rotatePoint(px, py, GetAngle(), x + w / 2, y + h / 2);
}

void CFTComponent::DrawSelection(CDDDrawer *drawer, const CFTCoreView *view)
{
    if (!drawer)
        return;
    // The view's scale comes first, then the drawer's, then 1. The negated test also catches a
    // scale that is not a number.
    double scale = FTViewHooks::scale(view);
    if (!(scale > 0))
        scale = drawer->scale > 0 ? drawer->scale : 1.0;
    // Dividing by the scale keeps the handles the same size on screen: at scale 2 the side is 2.25
    // units.
    const double s = 4.5 / scale;
    const bool crop = FTViewHooks::cropMode(view);
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1)
                continue;
            // Only the handle's centre is turned with the frame. Its square stays upright.
            double px = x + i * w / 2, py = y + j * h / 2;
            if (a != 0)
                rotatePoint(&px, &py, a, x + w / 2, y + h / 2);
            if (crop)
                drawer->DrawCropDot(px - s / 2, py - s / 2, s, s);
            else
                drawer->DrawDot(px - s / 2, py - s / 2, s, s);
        }
    }
}

// Only a band along the edges counts as a hit, not the interior. The angle is not applied, so the
// point is taken in the unrotated frame. The action is changed only on a hit.
CFTComponent *CFTComponent::PickMe(double px, double py, bool &, double tol, actionType &action, int)
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY();
    // The edge tests below treat each edge as an endless line. This check limits them to the frame
    // widened by the tolerance.
    if (!(py > y - tol && px > x - tol && y + h + tol > py && x + w + tol > px))
        return nullptr;
    if (near(tol, px, x) || near(tol, py, y) || near(tol, px, x + w) || near(tol, py, y + h)) {
        action = kActionOnFrame;
        return this;
    }
    return nullptr;
}

// Runs the same test as picking but throws away the action. An answer other than this very
// component counts as a miss.
bool CFTComponent::TestMe(double x, double y, bool &flag, double tol)
{
    actionType scratch = kActionNone;
    return PickMe(x, y, flag, tol, scratch, 0) == this;
}

// The corners of the rectangle may come in any order. Comparisons are strict, so shapes that only
// touch do not intersect.
bool CFTComponent::isIntersectRect(double x1, double y1, double x2, double y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    auto insideRect = [&](double cx, double cy) { return x1 < cx && cx < x2 && y1 < cy && cy < y2; };
    if (a == 0) {
        const double fx[4] = {x, x + w, x, x + w}, fy[4] = {y, y, y + h, y + h};
        for (int i = 0; i < 4; ++i)
            if (insideRect(fx[i], fy[i]))
                return true;
        const double rx[4] = {x1, x2, x1, x2}, ry[4] = {y1, y1, y2, y2};
        for (int i = 0; i < 4; ++i)
            if (x < rx[i] && rx[i] < x + w && y < ry[i] && ry[i] < y + h)
                return true;
        // Handles a rectangle that crosses the frame like a bar, where neither has a corner in the
        // other. A frame from 0 to 10 both ways and a rectangle from (-5, 4) to (15, 6) meet here,
        // as 4 lies between 0 and 10. The next test does the same for an upright bar.
        if (x1 < x && x + w < x2 && y < y1 && y1 < y + h)
            return true;
        if (y1 < y && y + h < y2 && x < x1 && x1 < x + w)
            return true;
        return false;
    }
    const Corners c = rotatedCorners(x, y, w, h, a);
    for (int i = 0; i < 4; ++i)
        if (insideRect(c.x[i], c.y[i]))
            return true;
    // The first corner is repeated at the end, so that j + 1 closes the outline.
    const double rx[5] = {x1, x2, x2, x1, x1}, ry[5] = {y1, y1, y2, y2, y1};
    for (int i = 0; i < 4; ++i) {
        const int n = (i + 1) % 4;
        for (int j = 0; j < 4; ++j)
            if (segmentsCross(c.x[i], c.y[i], c.x[n], c.y[n], rx[j], ry[j], rx[j + 1], ry[j + 1]))
                return true;
    }
    return false;
}

// Left and top handles move the origin and shrink the size by the same amount, which keeps the
// opposite edge in place. Right and bottom handles change only the size. Middle handles act on one
// axis.
void CFTComponent::ChangeBoundWithDot(int &dot, double dx, double dy, double &x, double &y, double &w, double &h,
                                      bool normalize)
{
    if (dot == 5 || dot == 6 || dot == 7) {
        x += dx;
        w -= dx;
    } else if (dot == 13 || dot == 14 || dot == 15) {
        w += dx;
    }
    if (dot <= 15) {
        if (dot == 5 || dot == 9 || dot == 13) {
            y += dy;
            h -= dy;
        } else if (dot == 7 || dot == 11 || dot == 15) {
            h += dy;
        }
    }
    if (!normalize)
        return;
    // The handle was dragged past the opposite edge, so it changes to that side: flipping bit 8
    // swaps left and right, bit 2 top and bottom. With x 0, width 10 and handle 5 dragged by 15, x
    // is 15 and width -5; this gives handle 13, x 10 and width 5.
    if (w < 0) {
        dot ^= 8;
        // Must run before the width loses its sign, since x + w is the true left edge only while w
        // is negative.
        x = std::min(x, x + w);
        w = std::fabs(w);
    }
    if (h < 0) {
        dot ^= 2;
        y = std::min(y, y + h);
        h = std::fabs(h);
    }
}

// The handle is passed by reference and may come back as its opposite. The caller should continue
// the drag with the new number, and can compare both in flipForCrossedDot. The offsets are applied
// along the unrotated axes.
void CFTComponent::MoveDot(int &dot, double dx, double dy, const CFTCoreView *)
{
    double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY();
    ChangeBoundWithDot(dot, dx, dy, x, y, w, h, true);
    SetOrigin(x, y);
    SetSize(w, h);
}

// A changed bit 8 or 2 means the drag crossed to the other side, so the content is mirrored on
// that axis.
void CFTComponent::flipForCrossedDot(int before, int after)
{
    if ((after ^ before) & 0x8)
        setFlipX(!IsFlipX());
    if ((after ^ before) & 0x2)
        setFlipY(!IsFlipY());
}

// Moves the frame so that its centre circles the given point. The component's own angle is not
// touched, so a caller that wants it turned as well must set that separately.
void CFTComponent::turnCentreAbout(double angle, double cx0, double cy0)
{
    if (angle == 0)
        return;
    const double w = GetSizeX(), h = GetSizeY();
    double cx = GetOriginX() + w / 2, cy = GetOriginY() + h / 2;
    rotatePoint(&cx, &cy, angle, cx0, cy0);
    SetOrigin(cx - w / 2, cy - h / 2);
}

// --- snapping --------------------------------------------------------------------------------

int CFTComponent::getXSnapArrayFrom(float *out) const
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    double lo = x, hi = x + w;
    if (a != 0) {
        const Corners c = rotatedCorners(x, y, w, h, a);
        lo = *std::min_element(c.x, c.x + 4);
        hi = *std::max_element(c.x, c.x + 4);
    }
    // The centre needs no turning, because the frame turns about it.
    return FTSnapValues(out, lo, hi, x + w / 2);
}

int CFTComponent::getYSnapArrayFrom(float *out) const
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    double lo = y, hi = y + h;
    if (a != 0) {
        const Corners c = rotatedCorners(x, y, w, h, a);
        lo = *std::min_element(c.y, c.y + 4);
        hi = *std::max_element(c.y, c.y + 4);
    }
    return FTSnapValues(out, lo, hi, y + h / 2);
}

namespace {
// Bounds of the turned frame as an upright rectangle, from which the four getters below each take
// one side, narrowed to float.
QRectF outlineBox(const CFTComponent &c)
{
    return outliningRect(QRectF(c.GetOriginX(), c.GetOriginY(), c.GetSizeX(), c.GetSizeY()), c.GetAngle());
}
} // namespace

float CFTComponent::getMinSnapXFrom() const { return float(outlineBox(*this).left()); }
float CFTComponent::getMaxSnapXFrom() const { return float(outlineBox(*this).right()); }
float CFTComponent::getMinSnapYFrom() const { return float(outlineBox(*this).top()); }
float CFTComponent::getMaxSnapYFrom() const { return float(outlineBox(*this).bottom()); }

// --- cursor rectangles -----------------------------------------------------------------------

std::vector<SRect> buildNearestSquares(FTPoint p, double s)
{
    std::vector<SRect> squares;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            if (i != 0 || j != 0)
                squares.push_back(SRect{p.x + i * s - s / 2, p.y + j * s - s / 2, s, s});
    return squares;
}

// Returns the number of rectangles. With a null output it only counts, so a caller can size its
// buffer first. Types 0 to 3 give squares in pairs on opposite edges or corners, placed on the
// unrotated frame; only rotation types use the angle here.
int CFTComponent::getCursorRectsByType(cursorType type, SRect *out, double tol, double x, double y, double w,
                                       double h, double angle, pointsOfRectForCursorRects which)
{
    if (w == 0 && h == 0)
        return 0;
    const double side = 2 * tol;
    auto square = [&](double cx, double cy) { return SRect{cx - tol, cy - tol, side, side}; };
    int count = 0;
    auto put = [&](const SRect &r) {
        if (out)
            out[count] = r;
        ++count;
    };
    switch (type) {
    case 0:
        put(square(x, y + h / 2));
        put(square(x + w, y + h / 2));
        break;
    case 1:
        put(square(x + w / 2, y));
        put(square(x + w / 2, y + h));
        break;
    case 2:
        put(square(x, y));
        put(square(x + w, y + h));
        break;
    case 3:
        put(square(x + w, y));
        put(square(x, y + h));
        break;
    default:
        break;
    }
    // Rotation cursors lie just outside the turned corners, with at most one square per corner.
    if (!(type & kCursorRotationBit))
        return count;
    const Corners c = rotatedCorners(x, y, w, h, angle);
    const double cx = x + w / 2, cy = y + h / 2;
    for (int i = 0; i < 4; ++i) {
        // A value of 1 keeps corners 0 and 2, 2 keeps corners 1 and 3, 0 keeps all four, and
        // anything else keeps none.
        if (which == 1 && (i == 1 || i == 3))
            continue;
        if (which == 2 && (i == 0 || i == 2))
            continue;
        if (which != 0 && which != 1 && which != 2)
            continue;
        // The direction from the centre to the corner decides the cursor, so only corners whose
        // direction fits the requested type get a square.
        const int cursor = CCEnvironmentServices::lookRotateCursorByAngle(std::atan2(c.y[i] - cy, c.x[i] - cx));
        if (cursor != type)
            continue;
        std::vector<SRect> squares = buildNearestSquares(FTPoint{c.x[i], c.y[i]}, side);
        auto centreDistance = [&](const SRect &r) {
            return std::hypot(r.x + r.width / 2 - cx, r.y + r.height / 2 - cy);
        };
        // Of the eight squares around the corner the five nearest to the centre are dropped,
        // leaving the three that lie farthest out. For a centre at (0, 0), a corner at (10, 10)
        // and side 2, those have their centres at (12, 12), (12, 10) and (10, 12).
        std::stable_sort(squares.begin(), squares.end(),
                         [&](const SRect &a, const SRect &b) { return centreDistance(a) < centreDistance(b); });
        squares.erase(squares.begin(), squares.begin() + 5);
        // Nearest to the line through the centre and the corner.
        const double lx = c.x[i] - cx, ly = c.y[i] - cy, len = std::hypot(lx, ly);
        auto lineDistance = [&](const SRect &r) {
            // The cross product divided by the length is the distance from the line. In the
            // example above (12, 12) has distance 0 and is chosen.
            const double px = r.x + r.width / 2 - cx, py = r.y + r.height / 2 - cy;
            return len > 0 ? std::fabs(lx * py - ly * px) / len : std::hypot(px, py);
        };
        const auto best = std::min_element(squares.begin(), squares.end(), [&](const SRect &a, const SRect &b) {
            return lineDistance(a) < lineDistance(b);
        });
        put(*best);
    }
    return count;
}

int CFTComponent::getCursorRectsByType(cursorType type, SRect *out, double tol, pointsOfRectForCursorRects which)
{
    const double a = GetAngle();
    // Between 45 and 135 degrees either way, the turned frame's sides lie closer to the other
    // axis. The types therefore trade places, 0 with 1 and 2 with 3, so that the cursor still
    // matches the edge as seen.
    if (a != 0 && std::fabs(M_PI / 2 - std::fabs(a)) < M_PI / 4) {
        static const int swapped[4] = {1, 0, 3, 2};
        if (type >= 0 && type <= 3)
            type = swapped[type];
    }
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY();
    const int count = getCursorRectsByType(type, out, tol, x, y, w, h, a, which);
    // The squares were placed on the unrotated frame, so their centres are turned now. Rotation
    // types are left out because they already started from turned corners and would be turned
    // twice.
    if (a != 0 && !(type & kCursorRotationBit) && out) {
        for (int i = 0; i < count; ++i) {
            double cx = out[i].x + out[i].width / 2, cy = out[i].y + out[i].height / 2;
            rotatePoint(&cx, &cy, a, x + w / 2, y + h / 2);
            out[i].x = cx - out[i].width / 2;
            out[i].y = cy - out[i].height / 2;
        }
    }
    return count;
}

// --- bounds ----------------------------------------------------------------------------------

void CFTComponent::GetDrawRect(double *left, double *top, double *right, double *bottom, bool unrotated, bool) const
{
    const double x = GetOriginX(), y = GetOriginY(), w = GetSizeX(), h = GetSizeY(), a = GetAngle();
    double l = x, t = y, r = x + w, b = y + h;
    if (a != 0 && !unrotated) {
        const Corners c = rotatedCorners(x, y, w, h, a);
        l = *std::min_element(c.x, c.x + 4);
        r = *std::max_element(c.x, c.x + 4);
        t = *std::min_element(c.y, c.y + 4);
        b = *std::max_element(c.y, c.y + 4);
    }
    if (left)
        *left = l;
    if (top)
        *top = t;
    if (right)
        *right = r;
    if (bottom)
        *bottom = b;
}

QRectF CFTComponent::GetNSDrawRect(bool grow, double m) const
{
    double l = 0, t = 0, r = 0, b = 0;
    GetDrawRect(&l, &t, &r, &b, false, false);
    QRectF rect(l, t, r - l, b - t);
    if (grow)
        rect = QRectF(rect.x() - m / 2, rect.y() - m / 2, rect.width() + m / 2, rect.height() + m / 2);
    return rect;
}

// Nothing is written unless all four outputs are given. An empty list leaves the starting values,
// with left greater than right, which a caller can recognise as no bounds.
void GetBoundForComponents(double *left, double *top, double *right, double *bottom, const FTComponentList &list,
                           bool rotated)
{
    if (!left || !top || !right || !bottom)
        return;
    *left = *top = 1000000;
    *right = *bottom = -1000000;
    for (const CFTComponent *c : list) {
        if (!c)
            continue;
        double l, t, r, b;
        // The flag is inverted, because GetDrawRect asks for the unrotated frame and this function
        // for the rotated one.
        c->GetDrawRect(&l, &t, &r, &b, !rotated, false);
        *left = std::min(*left, l);
        *top = std::min(*top, t);
        *right = std::max(*right, r);
        *bottom = std::max(*bottom, b);
    }
}

// A strict order, as std::sort requires. Neither pointer may be null.
bool CFTComponent::comparePositionByX(const CFTComponent *a, const CFTComponent *b)
{
    return a->GetOriginX() < b->GetOriginX();
}

bool CFTComponent::comparePositionByY(const CFTComponent *a, const CFTComponent *b)
{
    return a->GetOriginY() < b->GetOriginY();
}

// Fits the component to a selection whose frame changes from the o values to the n values. A width
// going from 100 to 200 gives the factor 2.
void CFTComponent::ResizeWithGroupSize(double ox, double oy, double ow, double oh, double nx, double ny, double nw,
                                       double nh)
{
    // A selection without width or height cannot be scaled: only moved.
    if (ow != 0 && oh != 0 && std::isfinite(nw / ow) && std::isfinite(nh / oh)) {
        CFTComponent *self = this;
        // Scaling refers to the old origin, so it has to come before the move to the new one.
        FTScalePointsOfComponents(std::vector<CFTComponent *>{self}, nw / ow, nh / oh, FTPoint{ox, oy});
    }
    CFTComponent *self = this;
    FTTranslatePointsOfComponents(std::vector<CFTComponent *>{self}, nx - ox, ny - oy);
}
