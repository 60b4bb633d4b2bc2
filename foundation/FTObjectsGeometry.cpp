/*
 * Edits and measures component frames by way of their four turned corners. A frame is turned into
 * corners, the corners are moved, and the inverse conversion finds angle and size again, which can
 * fail for degenerate corners. Scaling adds a repair, since stretching a turned rectangle can
 * slant it: a schema taken before the stretch places new corners in the stretched box. Bounds and
 * centre of gravity read the corners without converting back.
 */
#include "foundation/FTObjectsGeometry.h"
#include "foundation/FTUtilities.h"
#include "foundation/FTLine.h"
#include "foundation/Geometry2d.h"

#include <QLoggingCategory>

#include <cfloat>
#include <cmath>

Q_LOGGING_CATEGORY(lcObjectsGeometry, "lumora.geometry")

QPolygonF FTNewObjectsGeometry::toPolygonF() const
{
    QPolygonF polygon;
    polygon.reserve(4);
    for (const FTPoint &p : points)
        polygon << p.toPointF();
    return polygon;
}

FTNewObjectsGeometry FTNewFromOldObjectsGeometry(const FTOldObjectsGeometry &old)
{
    const FTRect &r = old.rect;
    FTNewObjectsGeometry corners{
        {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}}};
    if (!anglesEqual(old.angle, 0)) {
        const FTPoint centre{r.x + r.width / 2, r.y + r.height / 2};
        for (FTPoint &p : corners.points)
            p = FTRotatePoint(p, old.angle, centre);
    }
    return corners;
}

FTOldObjectsGeometry FTOldFromNewObjectsGeometry(const FTNewObjectsGeometry &corners)
{
    const FTPoint *p = corners.points;
    // A rectangle and its outlining box share their centre, so the turn can be undone about c
    // before the frame is known.
    const FTPoint c = FTCenterOfRect(FTOutliningRect(corners));
    const double a1 = FTNormalizeMathAngle(FTAngleOfVector(p[0], p[1]));
    const double a2 = FTNormalizeMathAngle(FTAngleOfVector(p[0], p[2]));
    double a3 = FTNormalizeMathAngle(FTAngleOfVector(p[0], p[3]));

    // With a side collapsed, its direction has no meaning, so the angle comes from the side that
    // is left; P3 lies a quarter turn past P1, hence a3 - pi/2.
    const bool collapsedHeight = pointsEqual(p[0], p[3]);
    const bool collapsedWidth = pointsEqual(p[0], p[1]);
    double angle;
    if (collapsedHeight && collapsedWidth) {
        angle = 0;
    } else if (collapsedHeight) {
        angle = a1;
    } else if (collapsedWidth) {
        angle = FTNormalizeMathAngle(a3 - M_PI / 2);
    } else {
        const bool ccw = FTCounterClockwiseAngels(a1, a2, a3);
        // For a rectangle a1 and a3 - pi/2 agree, and the mean evens out small errors. Raising a3
        // by a full turn handles the wrap: a1 = 300° and a3 = 30° give (300 + 390 - 90) / 2 =
        // 300°. In mirrored corners P3 lies three quarter turns past P1, hence 3·pi/2.
        if (a1 > a3)
            a3 += 2 * M_PI;
        angle = (a1 + a3 - (ccw ? M_PI / 2 : 3 * M_PI / 2)) / 2;
    }

    FTPoint q[4] = {p[0], p[1], p[2], p[3]};
    if (!anglesEqual(angle, 0)) {
        for (FTPoint &point : q)
            point = FTRotatePoint(point, -angle, c);
    }
    // The sizes are signed: mirrored corners give a negative height.
    return {{q[0].x, q[0].y, q[1].x - q[0].x, q[3].y - q[0].y}, angle};
}

bool FTTryOldFromNewObjectsGeometry(const FTNewObjectsGeometry &corners, FTOldObjectsGeometry &old)
{
    try {
        old = FTOldFromNewObjectsGeometry(corners);
        return true;
    } catch (const FTCounterClockwiseAngelsTwoAngleEqualsException &) {
        qCWarning(lcObjectsGeometry) << "Frame too degenerate to find its angle:" << corners.toPolygonF();
        return false;
    }
}

QTransform FTTransformOfGeometry(const FTOldObjectsGeometry &old)
{
    return FTRotationTransform(old.angle, FTCenterOfRect(old.rect));
}

namespace {

// The smallest upright rectangle around corner points gathered one quadrilateral at a time.
// With no points it keeps the largest origin and a size of minus infinity.
struct Extent
{
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    void add(const FTNewObjectsGeometry &corners)
    {
        for (const FTPoint &p : corners.points) {
            minX = std::fmin(minX, p.x);
            minY = std::fmin(minY, p.y);
            maxX = std::fmax(maxX, p.x);
            maxY = std::fmax(maxY, p.y);
        }
    }
    FTRect rect() const { return {minX, minY, maxX - minX, maxY - minY}; }
};

} // namespace

FTRect FTOutliningRect(const FTNewObjectsGeometry &corners)
{
    Extent extent;
    extent.add(corners);
    return extent.rect();
}

bool isParallelogram(const FTNewObjectsGeometry &corners)
{
    const FTPoint *p = corners.points;
    return doublesEqual(FTDistanceBetweenPoints(p[0], p[1]), FTDistanceBetweenPoints(p[2], p[3]))
        && doublesEqual(FTDistanceBetweenPoints(p[0], p[3]), FTDistanceBetweenPoints(p[1], p[2]));
}

bool isRectangle(const FTNewObjectsGeometry &corners)
{
    const FTPoint *p = corners.points;
    // Among parallelograms, equal diagonals single out the rectangles.
    return isParallelogram(corners)
        && doublesEqual(FTDistanceBetweenPoints(p[1], p[3]), FTDistanceBetweenPoints(p[0], p[2]));
}

namespace {
// Half the diagonal of the box and half its longer side: the radii between which the circle
// through a turned rectangle's corners lies.
struct BoxRadii
{
    double diagonal;
    double side;
};

BoxRadii radiiOf(const FTRect &box)
{
    // A circle about the box's centre meets all four sides only between these radii: an 8 by 6 box
    // gives 5 and 4.
    return {std::sqrt(box.width * box.width + box.height * box.height) / 2, std::fmax(box.width, box.height) / 2};
}
} // namespace

// Records how a turned rectangle sits in its outlining box. Its corners touch the box's sides and
// lie at half its diagonal from the shared centre, so each is one of the eight points where that
// circle meets the sides. Callers accept only five values; an early return gives fewer.
std::vector<double> FTSchemaOfLayoutRect(const FTNewObjectsGeometry &corners)
{
    std::vector<double> schema;
    if (!isRectangle(corners))
        return schema;
    const FTRect box = FTOutliningRect(corners);
    const double d = FTDistanceBetweenPoints(corners.points[0], corners.points[2]) / 2;
    const BoxRadii radii = radiiOf(box);
    const std::vector<FTPoint> q = FTPointsOfSuppressionRectAndItSelfCyrcle(box, d);
    if (q.size() != 8)
        return schema;
    int k = 0;
    for (const FTPoint &corner : corners.points) {
        for (;; ++k) {
            // k goes on from corner to corner, so they must follow in order round the box.
            // Counting sides from 0, the first corner is matched by side 3 and the fourth by side
            // 6, whose slots are 12 and 13.
            if (k > 13)
                return schema;
            if (pointsEqual(corner, q[k % 8]))
                break;
        }
        schema.push_back(k % 8);
    }
    // Relative radius, 0 at half the longer side and 1 at half the diagonal: with an 8 by 6 box, d
    // = 4.5 gives (4.5 - 4) / (5 - 4) = 0.5. A box without width or height has returned above, so
    // the divisor is not zero.
    schema.push_back((d - radii.side) / (radii.diagonal - radii.side));
    return schema;
}

std::vector<FTPoint> FTApplySchemaToObject(const std::vector<double> &schema, const FTNewObjectsGeometry &corners)
{
    if (schema.size() != 5 || !isParallelogram(corners))
        return {};
    const FTRect box = FTOutliningRect(corners);
    const BoxRadii radii = radiiOf(box);
    // Undoes the schema's last step with the new box's own radii, so a value from 0 to 1 gives a
    // circle that meets this box's sides too.
    const double r = (radii.diagonal - radii.side) * schema[4] + radii.side;
    const std::vector<FTPoint> q = FTPointsOfSuppressionRectAndItSelfCyrcle(box, r);
    if (q.size() != 8)
        return {};
    std::vector<FTPoint> points;
    for (int i = 0; i < 4; ++i) {
        const double index = std::trunc(schema[i]);
        // Written as a negation so that NaN is refused as well, before the cast to int.
        if (!(index >= 0 && index < 8))
            return {};
        points.push_back(q[static_cast<int>(index)]);
    }
    return points;
}

bool FTGetNewObjectGeometry(const FTOldObjectsGeometry &frame, double sx, double sy, FTPoint centre,
                            FTOldObjectsGeometry &result)
{
    const FTNewObjectsGeometry unscaled = FTNewFromOldObjectsGeometry(frame);
    FTNewObjectsGeometry scaled = unscaled;
    for (FTPoint &p : scaled.points)
        p = FTScalePoint(p, sx, sy, centre);

    // Only a frame that has an area is refused for thinness; an upright line-like frame has a box
    // side of zero and could never be scaled otherwise. A box of 20000 by 1 fails, its ratio being
    // 0.00005.
    if (!doublesEqual(frame.rect.width, 0) && !doublesEqual(frame.rect.height, 0)) {
        const FTRect box = FTOutliningRect(scaled);
        if (box.width < 0.01 || box.height < 0.01 || std::fabs(box.width / box.height) < 0.0001
            || std::fabs(box.height / box.width) < 0.0001)
            return false;
    }
    if (!isParallelogram(scaled)) {
        qCWarning(lcObjectsGeometry) << "Not isParallelogram(n)";
        return false;
    }
    if (!isRectangle(scaled)) {
        // A turned rectangle stretched along the page's axes becomes a slanted parallelogram:
        // take the rectangle that touches the stretched box at the same places.
        const std::vector<double> schema = FTSchemaOfLayoutRect(unscaled);
        if (schema.size() != 5) {
            qCWarning(lcObjectsGeometry) << "schema.size() != 5";
            return false;
        }
        const std::vector<FTPoint> points = FTApplySchemaToObject(schema, scaled);
        if (points.size() != 4) {
            qCWarning(lcObjectsGeometry) << "points.size() == 4";
            return false;
        }
        for (int i = 0; i < 4; ++i)
            scaled.points[i] = points[i];
    }
    return FTTryOldFromNewObjectsGeometry(scaled, result);
}

namespace {
// Turning and shifting keep rectangles rectangular, so the corners convert straight back without
// the repair that scaling needs. Results gather in a second vector and are swapped in only at the
// end, so one failing frame leaves the whole list as it was.
template <class MovePoint> bool moveFrames(std::vector<FTOldObjectsGeometry> &frames, MovePoint move)
{
    std::vector<FTOldObjectsGeometry> moved(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        FTNewObjectsGeometry corners = FTNewFromOldObjectsGeometry(frames[i]);
        for (FTPoint &p : corners.points)
            p = move(p);
        if (!FTTryOldFromNewObjectsGeometry(corners, moved[i]))
            return false;
    }
    frames.swap(moved);
    return true;
}
} // namespace

bool FTRotateFrames(std::vector<FTOldObjectsGeometry> &frames, double angle, FTPoint centre)
{
    return moveFrames(frames, [&](FTPoint p) { return FTRotatePoint(p, angle, centre); });
}

bool FTTranslateFrames(std::vector<FTOldObjectsGeometry> &frames, double dx, double dy)
{
    return moveFrames(frames, [&](FTPoint p) { return FTTranslatePoint(p, dx, dy); });
}

bool FTScaleFrames(std::vector<FTOldObjectsGeometry> &frames, double sx, double sy, FTPoint centre)
{
    std::vector<FTOldObjectsGeometry> scaled(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!FTGetNewObjectGeometry(frames[i], sx, sy, centre, scaled[i]))
            return false;
    }
    frames.swap(scaled);
    return true;
}

FTRect FTBoundsOfFrames(const std::vector<FTOldObjectsGeometry> &frames)
{
    Extent extent;
    for (const FTOldObjectsGeometry &frame : frames)
        extent.add(FTNewFromOldObjectsGeometry(frame));
    return extent.rect();
}

// Weighs the area inside the hull, gaps between frames included, not the frames themselves.
bool FTCenterOfGravityOfFrames(const std::vector<FTOldObjectsGeometry> &frames, FTPoint &centre)
{
    std::vector<Vector2d> points;
    points.reserve(frames.size() * 4);
    for (const FTOldObjectsGeometry &frame : frames) {
        const FTNewObjectsGeometry corners = FTNewFromOldObjectsGeometry(frame);
        for (const FTPoint &p : corners.points)
            points.push_back({p.x, p.y});
    }
    const std::uint32_t hull = convexMN(static_cast<std::uint32_t>(points.size()), points.data());
    Vector2d c;
    // The first `hull` entries of the array are read as the hull's vertices; fewer than three
    // enclose no area.
    if (hull < 3 || !centerPlg(hull, points.data(), c)) {
        centre = {0, 0};
        return false;
    }
    centre = {c.x, c.y};
    return true;
}

QRectF outliningRect(const QRectF &r, double angle)
{
    double whole;
    // A whole number of half turns maps the rectangle onto itself. The comparison is exact, so
    // other angles take the rotation below: a 10 by 4 rectangle at pi/2 becomes 4 by 10 about the
    // same centre.
    if (std::modf(angle / M_PI, &whole) == 0)
        return r;
    const FTPoint c = ftPoint(FTCenterOfRect(r));
    const FTNewObjectsGeometry corners = FTNewFromOldObjectsGeometry({ftRect(r), 0});
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    for (const FTPoint &corner : corners.points) {
        const FTPoint p = FTRotatePoint(corner, angle, c);
        minX = std::fmin(minX, p.x);
        minY = std::fmin(minY, p.y);
        maxX = std::fmax(maxX, p.x);
        maxY = std::fmax(maxY, p.y);
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}
