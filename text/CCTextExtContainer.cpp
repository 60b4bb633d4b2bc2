/*
 * Fits each proposed line into a possibly rotated box among the outlines of other objects. The
 * line becomes a quad in document coordinates, the owner's obstacle source names the outlines near
 * it, and leftLimit and then widthLimit find the free stretch; a line without room moves down by
 * its own height until the box ends. Both limits collect contact points through walkObstacle,
 * which tests for an intersection before it computes the crossing. Changes made through setAngle
 * and setBounds ask the layout manager for a new layout, and CCTextObstacleQuery filters candidate
 * outlines by type and place.
 */
#include "text/CCTextExtContainer.h"

#include "text/CCLayoutManager.h"

#include <QHash>
#include <QPolygonF>

#include <cmath>

namespace {

constexpr double kNoRoom = 1000000.0;

QPointF asFloats(QPointF p)
{
    return QPointF(double(float(p.x())), double(float(p.y())));
}

QPointF rotated(QPointF p, QPointF centre, double angle)
{
    if (angle == 0)
        return p;
    const double c = std::cos(angle), s = std::sin(angle);
    const QPointF d = p - centre;
    return centre + QPointF(d.x() * c - d.y() * s, d.x() * s + d.y() * c);
}

double dist(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The line being placed: its quad in document coordinates and the rotation of the box.
struct LineQuad
{
    QPointF TL, TR, BR, BL, m;
    double angle = 0;
    QPolygonF polygon() const { return QPolygonF({TL, TR, BR, BL, TL}); }
    // Turns a point back into the unrotated box, where x alone tells how far along the line it
    // lies.
    double backX(QPointF p) const { return angle != 0 ? rotated(p, m, 2 * M_PI - angle).x() : p.x(); }
};

// The obstacle's outline as straight segments; each subpath closes back to its first point.
QList<QPair<QPointF, QPointF>> segmentsOf(const QPainterPath &path)
{
    QList<QPair<QPointF, QPointF>> out;
    for (const QPolygonF &poly : path.toSubpathPolygons()) {
        if (poly.size() < 2)
            continue;
        for (int i = 1; i < poly.size(); ++i)
            out.append({asFloats(poly[i - 1]), asFloats(poly[i])});
        if (poly.first() != poly.last())
            out.append({asFloats(poly.last()), asFloats(poly.first())});
    }
    return out;
}

// Walks one obstacle's outline against the line quad; `top` and `bottom` receive each candidate
// point. Answers true when the obstacle spans the line (touches its top and its bottom).
template <typename Top, typename Bottom>
bool walkObstacle(const QPainterPath &path, const LineQuad &q, const QPolygonF &quad, Top top, Bottom bottom, bool stopWhenSpanning)
{
    // Contacts add up over the outline, so one segment may touch the top and another the bottom.
    // The answer can be true only with stopWhenSpanning; without it all segments are walked for
    // their candidate points and the answer is false.
    bool topContact = false, bottomContact = false;
    for (const auto &seg : segmentsOf(path)) {
        const QPointF p = seg.first, e = seg.second;
        for (const QPointF &end : {p, e}) {
            if (quad.containsPoint(end, Qt::OddEvenFill)) {
                // A corner inside the line counts as contact with both edges, though it is offered
                // as a top candidate only.
                top(end);
                topContact = bottomContact = true;
            }
        }
        if (CCTextExtContainer::areLinesIntersected(p, e, q.TL, q.TR)) {
            QPointF cross;
            if (CCTextExtContainer::getLinesCrossPoint(&cross, p, e, q.TL, q.TR)) {
                top(cross);
                topContact = true;
            } else {
                // The segment runs almost along the line's top and gives no single crossing, so an
                // earlier top contact is dropped.
                topContact = false;
            }
        }
        if (CCTextExtContainer::areLinesIntersected(p, e, q.BL, q.BR)) {
            QPointF cross;
            if (CCTextExtContainer::getLinesCrossPoint(&cross, p, e, q.BL, q.BR)) {
                bottom(cross);
                bottomContact = true;
            } else {
                bottomContact = false;
            }
        }
        if (stopWhenSpanning && topContact && bottomContact)
            return true;
    }
    return false;
}

using Types = QHash<quintptr, textWrap>;

textWrap typeOf(const CCWrapObstacle &o, const Types &resolved)
{
    return resolved.value(o.key, o.wrapType);
}

// Finds where text may start to the right of the obstacles, as an x in unrotated document
// coordinates. On each edge the contact farthest from the line's left end wins, and the larger x
// of the two counts, because the line must clear the outline over its full height: contacts at 140
// on top and 160 at the bottom give 160.
double leftLimit(const QList<CCWrapObstacle> &obstacles, const Types &resolved, const LineQuad &q)
{
    QPointF topBest = q.TL, bottomBest = q.BL;
    double answer = q.TL.x();
    const QPolygonF quad = q.polygon();
    for (const CCWrapObstacle &o : obstacles) {
        const textWrap t = typeOf(o, resolved);
        if (t == textWrapRight || t == textWrapAboveBelow) {
            const bool spans = walkObstacle(
                o.path, q, quad,
                [&](QPointF c) {
                    if (dist(c, q.TL) >= dist(topBest, q.TL))
                        topBest = c;
                },
                [&](QPointF c) {
                    if (dist(c, q.BL) >= dist(bottomBest, q.BL))
                        bottomBest = c;
                },
                t == textWrapAboveBelow);
            // For textWrapAboveBelow, spanning the line refuses it altogether. kNoRoom turns the
            // caller's maxWidth negative: a box 300 wide at origin 50 gets 300 - 999950.
            if (spans)
                return kNoRoom;
            if (o.path.contains(q.TR) || o.path.contains(q.BR))
                return kNoRoom;
        }
        answer = qMax(q.backX(topBest), q.backX(bottomBest));
    }
    return answer;
}

// The counterpart of leftLimit for obstacles with text on their left: the contact nearest to the
// line's left end wins, and the smaller x minus `left` is the width. A contact before `left` gives
// a negative width, which the caller refuses.
double widthLimit(double left, double maxWidth, const QList<CCWrapObstacle> &obstacles, const Types &resolved, const LineQuad &q)
{
    QPointF topBest = q.TR, bottomBest = q.BR;
    double width = maxWidth;
    const QPolygonF quad = q.polygon();
    for (const CCWrapObstacle &o : obstacles) {
        const textWrap t = typeOf(o, resolved);
        if (t == textWrapLeft || t == textWrapAboveBelow) {
            const bool spans = walkObstacle(
                o.path, q, quad,
                [&](QPointF c) {
                    if (dist(c, q.TL) <= dist(topBest, q.TL))
                        topBest = c;
                },
                [&](QPointF c) {
                    if (dist(c, q.BL) <= dist(bottomBest, q.BL))
                        bottomBest = c;
                },
                t == textWrapAboveBelow);
            if (spans)
                return 0;
            if (o.path.contains(q.TL) || o.path.contains(q.BL))
                return 0;
        }
        width = qMin(q.backX(topBest), q.backX(bottomBest)) - left;
    }
    return qMin(width, maxWidth);
}

QRectF integral(const QRectF &r)
{
    if (r.isEmpty())
        return QRectF();
    // Rounds outwards to whole points, so that nothing of the line found is cut off: 10.3 to 50.2
    // becomes 10 to 51.
    const double l = std::floor(r.left()), t = std::floor(r.top());
    return QRectF(l, t, std::ceil(r.right()) - l, std::ceil(r.bottom()) - t);
}

bool sidesIntersect(const QRectF &b, QPointF e1, QPointF e2)
{
    const QPointF c[4] = {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()};
    for (int i = 0; i < 4; ++i)
        if (CCTextExtContainer::areLinesIntersected(c[i], c[(i + 1) % 4], e1, e2))
            return true;
    return false;
}

} // namespace

CCTextExtContainer::CCTextExtContainer(const QSizeF &size) : CCTextContainer(size) {}

void CCTextExtContainer::setAngle(double a)
{
    if (a == mdAngle)
        return;
    mdAngle = a;
    geometryChanged();
}

void CCTextExtContainer::setBounds(const QRectF &r)
{
    const bool moved = r.x() != mdOriginX || r.y() != mdOriginY;
    // The origin is stored before the size, because setContainerSize notifies the layout manager,
    // which must not see the old origin. A mere move needs a new layout too, since obstacles are
    // placed in document coordinates.
    mdOriginX = r.x();
    mdOriginY = r.y();
    if (r.size() != containerSize())
        setContainerSize(r.size());
    else if (moved)
        geometryChanged();
}

QRectF CCTextExtContainer::bounds() const
{
    return QRectF(double(float(mdOriginX)), double(float(mdOriginY)), double(float(containerSize().width())),
                  double(float(containerSize().height())));
}

void CCTextExtContainer::setLayoutManager(CCLayoutManager *lm)
{
    // The base class goes first, so that layoutManager() is already up to date when the keeper and
    // then the owner hear of the storage.
    CCTextContainer::setLayoutManager(lm);
    QTextDocument *storage = lm ? lm->textStorage() : nullptr;
    if (mKeeper)
        mKeeper(storage);
    if (_owner)
        _owner->setTextStorageForOwning(storage);
}

namespace {
constexpr int kMaxLinesDown = 20000;
} // namespace

// The answer's y may lie below the proposed one, so the line's position has to be read from the
// answer. `remaining` stays empty, even where an obstacle leaves room on both sides.
QRectF CCTextExtContainer::lineFragmentRectForProposedRect(const QRectF &proposed, QRectF *remaining) const
{
    if (remaining)
        *remaining = QRectF();
    const double cw = containerSize().width(), ch = containerSize().height();
    const double ox = mdOriginX, oy = mdOriginY, a = mdAngle;
    const QPointF m(ox + cw / 2, oy + ch / 2);
    const double x = proposed.x(), h = proposed.height();
    double y = proposed.y();
    const double aw = cw - x;
    // Negated so that sizes that are not numbers (damaged boxes) give no line either.
    if (!(y + h <= ch) || !(h > 0) || !(aw > 0))
        return QRectF();

    const CCTextObstacleSource *source = _owner ? _owner->obstacleSource() : nullptr;
    QRectF answer;
    for (int step = 0;; ++step) {
        if (!source) {
            answer = QRectF(x, y, aw, h);
            break;
        }
        const QList<CCWrapObstacle> L = source->GetIntersectPathForRect(QRectF(x, y, aw, h), ox, oy, m.x(), m.y(), a, this, textWrapAny);
        if (L.isEmpty()) {
            answer = QRectF(x, y, aw, h);
            break;
        }
        LineQuad q;
        q.m = m;
        q.angle = a;
        q.TL = asFloats(rotated(QPointF(x + ox, y + oy), m, a));
        q.TR = asFloats(rotated(QPointF(x + aw + ox, y + oy), m, a));
        q.BR = asFloats(rotated(QPointF(x + aw + ox, y + h + oy), m, a));
        q.BL = asFloats(rotated(QPointF(x + ox, y + h + oy), m, a));

        // Obstacles of type 4 take the side of the box with more room, for this line only.
        const QPointF B1 = rotated(QPointF(ox, oy), m, a), B2 = rotated(QPointF(ox + cw, oy), m, a);
        const QPointF B3 = rotated(QPointF(ox + cw, oy + ch), m, a), B4 = rotated(QPointF(ox, oy + ch), m, a);
        Types resolved;
        for (const CCWrapObstacle &o : source->GetIntersectPathForRect(QRectF(ox, oy, cw, ch), 0, 0, m.x(), m.y(), a, this, textWrapInward)) {
            const QRectF b = o.path.boundingRect();
            const double d1 = distBetweenPointAndLine(b.topLeft(), B1, B4);
            const double d2 = distBetweenPointAndLine(b.bottomRight(), B2, B3);
            const bool crossesLeft = sidesIntersect(b, B1, B4);
            const bool crossesRight = sidesIntersect(b, B2, B3);
            // Crossing the box's left side sends the text to the right; otherwise an outline clear
            // of the right side goes by distance. In an unrotated box from 0 to 300, an outline
            // from 50 to 120 has d1 = 50 and d2 = 180, so text runs on its right. Equal distances
            // give textWrapLeft.
            resolved.insert(o.key, (crossesLeft || (!crossesRight && d2 > d1)) ? textWrapRight : textWrapLeft);
        }

        const double left = leftLimit(L, resolved, q);
        // For a box at origin 100 and 300 wide, a left limit of 180 leaves a maxWidth of 220. An
        // obstacle starting at 350 cuts the width to 170, and the answer has x = 80 and width 170.
        const double maxWidth = cw - (left - ox);
        if (maxWidth > 0) {
            const double width = widthLimit(left, maxWidth, L, resolved, q);
            if (width > 0 && ox + cw > left && cw >= left + width - ox) {
                answer = QRectF(left - ox, y, width, h);
                break;
            }
        }
        // No room on this line: try one line height further down (none when the box ends, or
        // when it is so tall that a line height no longer moves down or the search would go on
        // for more lines than any page holds).
        const double next = y + h;
        if (!(next + h <= ch) || !(next > y) || step >= kMaxLinesDown)
            return QRectF();
        y = next;
    }
    return integral(answer);
}

// Segments that cross count even when they only touch at an end. For parallel ones the ends of the
// first are tested against the second, so the argument order matters: walkObstacle passes the
// outline first and the line's edge second.
bool CCTextExtContainer::areLinesIntersected(QPointF p1, QPointF p2, QPointF p3, QPointF p4)
{
    const QPointF d1 = p2 - p1, d2 = p4 - p3;
    const double den = d1.x() * d2.y() - d1.y() * d2.x();
    if (den != 0) {
        // Crossing of the two lines: p1 + s*d1 = p3 + t*d2.
        const QPointF w = p3 - p1;
        const double s = (w.x() * d2.y() - w.y() * d2.x()) / den;
        const double t = (w.x() * d1.y() - w.y() * d1.x()) / den;
        if (t < 0 || t > 1)
            return false;
        if (d1.x() == 0) {
            const double yc = p3.y() + t * d2.y();
            return yc >= qMin(p1.y(), p2.y()) && yc <= qMax(p1.y(), p2.y());
        }
        return s >= 0 && s <= 1;
    }
    if (d2.x() == 0) {
        if (p1.x() != p3.x())
            return false;
        const double lo = qMin(p3.y(), p4.y()), hi = qMax(p3.y(), p4.y());
        const double e1 = qMin(p1.y(), p2.y()), e2 = qMax(p1.y(), p2.y());
        // The comparisons are strict: vertical segments on the same x that share just an end do
        // not intersect.
        return (e1 > lo && e1 < hi) || (e2 > lo && e2 < hi);
    }
    const double t1 = (p1.x() - p3.x()) / d2.x();
    if (t1 >= 0 && t1 <= 1)
        return p1.y() == p3.y() + d2.y() * t1;
    const double t2 = (p2.x() - p3.x()) / d2.x();
    return t2 >= 0 && t2 <= 1 && p2.y() == p3.y() + d2.y() * t2;
}

// Treats both segments as endless lines y = k * x + c, so the point can lie outside them unless
// areLinesIntersected was asked first. When the answer is false, `out` is left untouched.
bool CCTextExtContainer::getLinesCrossPoint(QPointF *out, QPointF a1, QPointF a2, QPointF b1, QPointF b2)
{
    const bool aVertical = a1.x() == a2.x();
    const bool bVertical = b1.x() == b2.x();
    if (aVertical && bVertical)
        return false;
    double x, y;
    if (aVertical || bVertical) {
        const QPointF v2 = aVertical ? a2 : b2;
        const QPointF o1 = aVertical ? b1 : a1, o2 = aVertical ? b2 : a2;
        const double k = (o2.y() - o1.y()) / (o2.x() - o1.x());
        const double c = o1.y() - k * o1.x();
        x = v2.x();
        y = k * x + c;
    } else {
        const double kA = (a2.y() - a1.y()) / (a2.x() - a1.x());
        const double kB = (b2.y() - b1.y()) / (b2.x() - b1.x());
        // Slopes this close count as parallel, which also keeps the division below away from zero.
        if (std::abs(kB - kA) <= 0.001)
            return false;
        const double cA = a1.y() - kA * a1.x();
        const double cB = b1.y() - kB * b1.x();
        x = (cA - cB) / (kB - kA);
        y = kA * x + cA;
    }
    if (out)
        *out = QPointF(double(float(x)), double(float(y)));
    return true;
}

// Measures to the endless line through a and b, not to the stretch between them: from (3, 4) to
// the line through (0, 0) and (0, 10) it is 30 / 10 = 3.
double CCTextExtContainer::distBetweenPointAndLine(QPointF p, QPointF a, QPointF b)
{
    const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
    if (len == 0)
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    return std::abs((b.x() - a.x()) * (a.y() - p.y()) - (a.x() - p.x()) * (b.y() - a.y())) / len;
}

// ---------------------------------------------------------------------------------------------

namespace CCTextObstacleQuery {

QRectF queryBox(const QRectF &rect, double offsetX, double offsetY, double centreX, double centreY, double angle)
{
    const QRectF r = rect.translated(offsetX, offsetY);
    if (angle == 0)
        return r;
    const QPointF c(centreX, centreY);
    QPolygonF corners({rotated(r.topLeft(), c, angle), rotated(r.topRight(), c, angle), rotated(r.bottomRight(), c, angle),
                       rotated(r.bottomLeft(), c, angle)});
    // The upright rectangle around the turned corners: 100 by 20 after a quarter turn is 20 by
    // 100. At slanting angles it is larger than the line, so an obstacle can be accepted without
    // touching the line; walkObstacle then finds no contact.
    return corners.boundingRect();
}

bool accepts(const CCWrapObstacle &o, const QRectF &box, textWrap filter)
{
    if (o.wrapType == textWrapNone)
        return false;
    if (filter != textWrapAny && o.wrapType != filter)
        return false;
    return o.path.boundingRect().intersects(box);
}

QList<CCWrapObstacle> filter(const QList<CCWrapObstacle> &candidates, const QRectF &rect, double offsetX, double offsetY,
                             double centreX, double centreY, double angle, textWrap f)
{
    const QRectF box = queryBox(rect, offsetX, offsetY, centreX, centreY, angle);
    QList<CCWrapObstacle> out;
    for (const CCWrapObstacle &o : candidates)
        if (accepts(o, box, f))
            out.append(o);
    return out;
}

} // namespace CCTextObstacleQuery
