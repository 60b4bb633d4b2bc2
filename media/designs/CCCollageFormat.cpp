/*
 * Computes where the frames of a collage go. rearrangeElements() empties the element list and runs
 * the one method that fits m_type, which appends frames worked out from m_size, m_elementCount
 * and, in some layouts, m_gridSpacing. The mosaics halve a rectangle recursively or fill bands
 * with small grids, while the circle layouts turn a start position about a centre. The number of
 * frames made can differ from the number asked for, and only the grid layout writes it back to
 * m_elementCount.
 */
#include "media/designs/CCCollageFormat.h"

#include "foundation/CDDDrawer.h"
#include "foundation/FTGeometry.h"
#include "foundation/FTObjectsGeometry.h"
#include "foundation/FTUtilities.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

Q_LOGGING_CATEGORY(lcCollageFormat, "lumora.media.collage")

namespace {

constexpr double kPi = 3.14159265358979323846;

double degrees(double value) { return value * kPi / 180.0; }

} // namespace

// ---- One frame -------------------------------------------------------------------------------

void CCCollageElementFormat::setRect(const QRectF &rect)
{
    m_x = float(rect.x());
    m_y = float(rect.y());
    m_width = float(rect.width());
    m_height = float(rect.height());
}

// Keeps the angle within -pi to pi, both ends allowed; a value that is not finite becomes 0.
void CCCollageElementFormat::setAngle(double angle)
{
    if (!std::isfinite(angle)) {
        m_angle = 0;
        return;
    }
    if (angle >= -kPi && angle <= kPi) {
        m_angle = float(angle);
        return;
    }
    // Counts turns from -pi and keeps the fraction: 3pi/2 gives 1.25 turns, and 0.25 of a turn
    // above -pi is -pi/2.
    const double turns = (angle + kPi) / (2 * kPi);
    double wrapped = (turns - std::floor(turns)) * 2 * kPi - kPi;
    // Whole turns from the boundary land on -pi: from above it is pi.
    if (angle > kPi && std::abs(wrapped + kPi) < 1e-9)
        wrapped = kPi;
    m_angle = float(wrapped);
}

// Kind 17 is an ellipse and kind 45 a shape built from the curve radius and side count; any other
// kind gets the plain rectangle. The element's angle is not applied here.
QPainterPath CCCollageElementFormat::elementSurfacePathForRect(const QRectF &rect, double) const
{
    QPainterPath path;
    if (m_elementType == 17) {
        path.addEllipse(rect);
    } else if (m_elementType == 45) {
        // The drawing layer's outline needs no device: a drawer over a null painter only builds paths.
        QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
        // Declared after the image so that it is destroyed first: a painter must end before its
        // device goes.
        QPainter painter(&none);
        CDDDrawer drawer(&painter, 1.0);
        path = drawer.PathForShapeKind(45, rect.x(), rect.y(), rect.width(), rect.height(), m_curveRadius,
                                       m_sideCount);
    } else {
        path.addRect(rect);
    }
    path.closeSubpath();
    return path;
}

// ---- The layout ------------------------------------------------------------------------------

QString CCCollageFormat::typeTitle(int type)
{
    // Indexed by the type's value, so the order here must follow those values.
    static const char *const titles[kTypeCount] = {"Picture Pile", "Mosaic", "Frame Mosaic", "Grid",
                                                   "Circle Star", "Circle Sector Donut", "Circle Sector Lemon"};
    return type >= 0 && type < kTypeCount ? QString::fromLatin1(titles[type]) : QString();
}

// The pointer leads into m_elements and must not be kept across a change of the list. An index out
// of range is logged and gives null.
const CCCollageElementFormat *CCCollageFormat::elementAtIndex(int index) const
{
    if (index < 0 || index >= count()) {
        qCWarning(lcCollageFormat, "Invalid element index =%d", index);
        return nullptr;
    }
    return &m_elements[size_t(index)];
}

void CCCollageFormat::removeElementAtIndex(int index)
{
    if (index >= 0 && index < count())
        m_elements.erase(m_elements.begin() + index);
}

void CCCollageFormat::addRect(double x, double y, double w, double h)
{
    CCCollageElementFormat element;
    element.setRect(QRectF(x, y, w, h));
    m_elements.push_back(element);
}

void CCCollageFormat::rearrangeElements()
{
    // The layout methods only append, so the old frames must go first; an unknown type then leaves
    // the list empty.
    removeAll();
    switch (m_type) {
    case PicturePile: rearrangeElementsByPicturePileType(); break;
    case Mosaic: rearrangeElementsByMosaicType(); break;
    case FrameMosaic: rearrangeElementsByFrameMosaicType(); break;
    case Grid: rearrangeElementsByGridType(); break;
    case CircleStar: rearrangeElementsByCircleStarType(); break;
    case CircleSectorDonut: rearrangeElementsByCircleSectorDonutType(); break;
    case CircleSectorLemon: rearrangeElementsByCircleSectorLemonType(); break;
    default: break;
    }
}

void CCCollageFormat::rearrangeElementsByPicturePileType()
{
    const double W = m_size.width(), H = m_size.height();
    // The offset runs from 0 to two thirds of the side: a width of 900 gives a span of 601, so x
    // is 0 to 600. The 1 added keeps the modulo below from dividing by zero.
    const quint32 spanX = quint32(std::max(0.0, std::floor(2 * W / 3))) + 1;
    const quint32 spanY = quint32(std::max(0.0, std::floor(2 * H / 3))) + 1;
    for (unsigned i = 0; i < m_elementCount; ++i) {
        // Every run gives a new pile.
        QRandomGenerator random(QRandomGenerator::system()->generate());
        const quint32 r1 = random.generate(), r2 = random.generate(), r3 = random.generate();
        CCCollageElementFormat element;
        element.setRect(QRectF(r1 % spanX, r2 % spanY, 250, 150));
        // Tilts by -1, 0 or 1 degree; the cast comes before the subtraction because an unsigned 0
        // minus 1 would wrap.
        element.setAngle(degrees(int(r3 % 3) - 1));
        m_elements.push_back(element);
    }
}

// Finds the smallest number of cells, from count up, whose most nearly square factor pair differs
// by no more than the rounded-up square root. For 7, the pair 7 by 1 differs by 6, over the limit
// of 3; 8 splits into 4 by 2 and is taken. The search ends at the next square number at the
// latest, where the difference is 0.
QPair<int, int> CCCollageFormat::gridColumnsAndRows(unsigned count)
{
    if (count == 0)
        return {0, 0};
    for (unsigned m = count;; ++m) {
        const unsigned t = unsigned(std::ceil(std::sqrt(double(m))));
        unsigned bestC = m, bestR = 1;
        for (unsigned d = 2; d <= m / 2; ++d) {
            if (m % d != 0)
                continue;
            const unsigned c = m / d, r = d;
            // Testing c >= r first keeps the unsigned difference from wrapping.
            if (c >= r && c - r < bestC - bestR) {
                bestC = c;
                bestR = r;
            }
        }
        if (bestC - bestR <= t)
            return {int(bestC), int(bestR)};
    }
}

void CCCollageFormat::rearrangeElementsByGridType()
{
    // No frames asked: no columns, and nothing to divide by.
    if (m_elementCount == 0)
        return;
    const auto [c, r] = gridColumnsAndRows(m_elementCount);
    const double s = m_gridSpacing;
    // One gap stands before each column and one after the last: width 1000, 4 columns and spacing
    // 10 leave (1000 - 50) / 4 = 237.5 a frame.
    const double w = (m_size.width() - (c + 1) * s) / c, h = (m_size.height() - (r + 1) * s) / r;
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            addRect(s + j * (w + s), s + i * (h + s), w, h);
    // All cells are filled, so 7 frames asked for become 8. Running the layout again keeps 8.
    m_elementCount = unsigned(count());
}

// Splits the rectangle in two and shares k between the parts until each holds one frame. The
// shares add up to k and both are smaller than k, so exactly k frames come out; they touch, as the
// spacing plays no part.
void CCCollageFormat::rearrangeElementsByElementCount(int k, const QRectF &rect)
{
    if (k < 1)
        return;
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    if (k == 1) {
        addRect(x, y, w, h);
        return;
    }
    // Share of the side that the first part gets in a side-by-side split: 5 frames give 2/5 for 2
    // of them, while 3 frames give one large frame two thirds.
    double f = 0.5;
    if (k == 3)
        f = 0.6666667;
    else if (k % 2 == 1)
        f = double(k / 2) / k;
    const int half = k / 2, rest = k / 2 + k % 2;
    // Side by side only when the width exceeds one and a half heights: 900 by 500 is split in
    // width, 900 by 700 in height.
    if (2 * w / 3 > h) {
        rearrangeElementsByElementCount(half, QRectF(x, y, f * w, h));
        rearrangeElementsByElementCount(rest, QRectF(x + f * w, y, w - f * w, h));
    } else {
        const QRectF first(x, y, w, h - f * h), second(x, y + h - f * h, w, f * h);
        // When stacked, the first part has the height left over by f. For 3 frames in a rectangle
        // wider than half its height, 2 share the first third and 1 fills the rest.
        const bool firstTakesMore = w > h / 2;
        rearrangeElementsByElementCount(firstTakesMore ? rest : half, first);
        rearrangeElementsByElementCount(firstTakesMore ? half : rest, second);
    }
}

void CCCollageFormat::rearrangeElementsByMosaicType()
{
    // A first cut chosen by hand for some counts: n frames, the first part's share f of the longer
    // side, then the frames of each part. a and b must add up to n.
    struct Split { unsigned n; double f; int a, b; };
    static const Split splits[] = {{2, 0.5, 1, 1},        {3, 0.6666667, 1, 2},  {5, 0.4, 2, 3},
                                   {6, 0.33333334, 3, 3}, {9, 0.44444445, 2, 7}, {10, 0.5, 2, 8},
                                   {12, 0.33333334, 8, 4}};
    const double W = m_size.width(), H = m_size.height();
    for (const Split &split : splits) {
        if (split.n != m_elementCount)
            continue;
        const double f = split.f;
        if (W > H) {
            rearrangeElementsByElementCount(split.a, QRectF(0, 0, f * W, H));
            rearrangeElementsByElementCount(split.b, QRectF(f * W, 0, W - f * W, H));
        } else {
            rearrangeElementsByElementCount(split.a, QRectF(0, 0, W, f * H));
            rearrangeElementsByElementCount(split.b, QRectF(0, f * H, W, H - f * H));
        }
        return;
    }
    // Other counts go straight to the recursive split; the cap keeps the conversion to int in
    // range.
    rearrangeElementsByElementCount(int(std::min<unsigned>(m_elementCount, 1u << 20)), QRectF(0, 0, W, H));
}

// Fills one band with equal cells. The frames added are rows times columns, which need not be k:
// in a tall band 9 gives 2 columns of 4 rows.
void CCCollageFormat::rearrangeElementsByGridWithElementCount(int k, const QRectF &rect)
{
    // No frames asked: no columns or rows to divide by.
    if (k < 1)
        return;
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    int rows = 0, columns = 0;
    if (w > h) {
        const int q = k / 3;
        rows = q == 0 ? 1 : q;
        columns = k - 2 * q;
    } else {
        const int d = k >= 64 ? 18 : k >= 16 ? 16 : 8;
        columns = k / d + 1;
        rows = k / columns;
    }
    if (rows < 1 || columns < 1)
        return;
    const double s = m_gridSpacing;
    const double fw = (w - (columns + 1) * s) / columns, fh = (h - (rows + 1) * s) / rows;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            addRect(x + s + j * (fw + s), y + s + i * (fh + s), fw, fh);
}

void CCCollageFormat::rearrangeElementsByFrameMosaicType()
{
    if (m_elementCount == 0)
        return;
    const double W = m_size.width(), H = m_size.height();
    const double cw = W * 50 / 100, ch = H * 50 / 100;
    const double sx = (W - cw) / 2, sy = (H - ch) / 2;
    // The centre frame comes first and is extra to m_elementCount; it takes half of each side.
    addRect(sx, sy, cw, ch);
    // Left, right, high-y and low-y band. The first 8 frames are dealt in turn, two to each; every
    // further 16 go 6, 6, 2 and 2, so 24 frames give 8, 8, 4 and 4.
    int bands[4] = {0, 0, 0, 0};
    for (unsigned i = 0; i < m_elementCount; ++i) {
        if (i < 8) {
            ++bands[i % 4];
        } else {
            const unsigned step = (i - 8) % 16;
            ++bands[step < 6 ? 0 : step < 12 ? 1 : step < 14 ? 2 : 3];
        }
    }
    rearrangeElementsByGridWithElementCount(bands[0], QRectF(0, 0, sx, H));
    rearrangeElementsByGridWithElementCount(bands[1], QRectF(sx + cw, 0, sx, H));
    rearrangeElementsByGridWithElementCount(bands[2], QRectF(sx, sy + ch, cw, sy));
    rearrangeElementsByGridWithElementCount(bands[3], QRectF(sx, 0, cw, sy));
}

void CCCollageFormat::rearrangeElementsByCircleStarType()
{
    const unsigned n = m_elementCount;
    if (n == 0)
        return;
    const double W = m_size.width(), H = m_size.height(), s = m_gridSpacing;
    const double D0 = H * 50 / 100;
    CCCollageElementFormat centre;
    centre.setElementType(17);
    centre.setRect(QRectF((W - D0) / 2, (H - D0) / 2, D0, D0));
    m_elements.push_back(centre);

    const double d = H * 16.666666 / 100;
    // With height 600 and spacing 0, d is about 100 and R 400. The satellites circle at R / 2 =
    // 200, the centre disc's radius of 150 plus their own 50, so they just touch it. The spacing
    // counts here as percent of the height.
    const double R = d + H * (50 + s) / 100;
    // The point turned is a satellite's corner, so the pivot lies half a satellite off the middle
    // of the layout; the satellites' own centres then circle that middle.
    const double cx = (W - R - d) / 2 + R / 2, cy = (H - R - d) / 2 + R / 2;
    double startX = cx, startY = (H - R - d) / 2 + R;
    // Even counts above 4 start half a step round, 30 degrees for 6.
    if (n % 2 == 0 && n > 4)
        rotatePoint(&startX, &startY, kPi / n, cx, cy);
    for (unsigned i = 0; i < n; ++i) {
        double px = startX, py = startY;
        // Each one is turned from the start, not from its neighbour, so rounding does not add up.
        rotatePoint(&px, &py, i * 2 * kPi / n, cx, cy);
        CCCollageElementFormat satellite;
        satellite.setElementType(17);
        satellite.setRect(QRectF(px, py, d, d));
        m_elements.push_back(satellite);
    }
}

void CCCollageFormat::rearrangeElementsBySectors(float curveRadius)
{
    if (m_elementCount == 0)
        return;
    // At least 4 sectors are made, even for 1 to 3 asked, and at most 4096.
    const int k = m_elementCount > 3 ? int(std::min<unsigned>(m_elementCount, 4096)) : 4;
    const double W = m_size.width(), H = m_size.height();
    // Here the spacing is a fraction of the height: 0 gives a disc 80% as high as the layout.
    const double D = H * (m_gridSpacing + 0.8);
    const FTPoint centre{W / 2, H / 2};
    // The first square is a quarter of the disc's bounding box, with one corner on the centre.
    FTPoint origin{(W - D) / 2, H / 2};
    for (int i = 0; i < k; ++i) {
        if (i > 0) {
            // The previous frame turned about the disc's centre by one sector.
            FTNewObjectsGeometry corners = FTNewFromOldObjectsGeometry({FTMakeRect(origin.x, origin.y, D / 2, D / 2), 0});
            for (FTPoint &corner : corners.points)
                corner = FTRotatePoint(corner, 2 * kPi / k, centre);
            FTOldObjectsGeometry turned;
            // Only the origin is taken over, since the angle is set from i below; when the
            // conversion fails, the previous origin stays.
            if (FTTryOldFromNewObjectsGeometry(corners, turned) && !pointsEqual(turned.rect.origin(), origin))
                origin = turned.rect.origin();
        }
        CCCollageElementFormat element;
        element.setElementType(45);
        element.setRect(QRectF(origin.x, origin.y, D / 2, D / 2));
        element.setSideCount(float(k));
        element.setCurveRadius(curveRadius);
        // setAngle() wraps this: 4 sectors give 270, 360, 450 and 540 degrees, kept as -90, 0, 90
        // and 180.
        element.setAngle(degrees(270 + i * 360.0 / k));
        m_elements.push_back(element);
    }
}

void CCCollageFormat::rearrangeElementsByCircleSectorDonutType() { rearrangeElementsBySectors(0); }

// Differs from the donut only in the curve radius, which reaches the outline through
// elementSurfacePathForRect().
void CCCollageFormat::rearrangeElementsByCircleSectorLemonType() { rearrangeElementsBySectors(0.5f); }
