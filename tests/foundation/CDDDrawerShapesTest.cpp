/*
 * Checks the outlines CDDDrawer builds and how they are painted, hit-tested, transformed and
 * aligned to pixels. Shape kinds are drawn from one table into a grid, as an image and as PDF, and
 * probed at one point inside and one outside each outline. Drawing and checking must walk that
 * table in the same order, since a shape's index fixes its cell. Other tests question the
 * QPainterPath directly, on a CDDDrawer without a painter, and turn to rendered images where
 * stroke order or exact pixels matter.
 */
#include "DrawingTestSupport.h"
#include "common/TestSupport.h"

#include "foundation/CDDWrappingPath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace drawtest;

namespace {

// Points are fractions of the box, scaled by kBox. They may lie beyond it: kind 1 fills its whole
// box, so its outside point is at -0.05, which is 5 points to the left, in the cell's margin.
struct ShapeCase
{
    int kind;
    QPointF inside;  // fractions of the box
    QPointF outside;
};

// Every shape kind with a point its outline must cover and one it must leave empty.
const ShapeCase kShapes[] = {
    {1, {0.5, 0.5}, {-0.05, 0.5}},  {8, {0.2, 0.8}, {0.8, 0.2}},    {9, {0.8, 0.2}, {0.2, 0.8}},
    {10, {0.2, 0.2}, {0.8, 0.8}},   {11, {0.8, 0.8}, {0.2, 0.2}},   {12, {0.8, 0.5}, {0.1, 0.1}},
    {13, {0.2, 0.5}, {0.9, 0.1}},   {14, {0.5, 0.8}, {0.1, 0.1}},   {15, {0.5, 0.2}, {0.1, 0.9}},
    {16, {0.5, 0.5}, {0.1, 0.1}},   {17, {0.5, 0.5}, {0.05, 0.05}}, {18, {0.5, 0.5}, {0.15, 0.15}},
    {19, {0.5, 0.5}, {0.1, 0.1}},   {20, {0.5, 0.5}, {0.1, 0.1}},   {21, {0.5, 0.5}, {0.05, 0.05}},
    {22, {0.5, 0.03}, {0.03, 0.03}}, {23, {0.5, 0.5}, {0.1, 0.1}},  {24, {0.5, 0.1}, {0.1, 0.1}},
    {25, {0.9, 0.5}, {0.1, 0.1}},   {26, {0.1, 0.5}, {0.1, 0.1}},   {27, {0.5, 0.1}, {0.5, 0.5}},
    {28, {0.5, 0.9}, {0.1, 0.9}},   {29, {0.2, 0.5}, {0.7, 0.5}},   {30, {0.5, 0.5}, {0.5, 0.9}},
    {31, {0.5, 0.5}, {0.1, 0.1}},   {32, {0.5, 0.5}, {0.05, 0.05}}, {33, {0.55, 0.15}, {0.5, 0.8}},
    {34, {0.1, 0.9}, {0.95, 0.95}}, {35, {0.5, 0.5}, {0.5, 0.03}},  {36, {0.5, 0.5}, {0.5, 0.3}},
    {37, {0.5, 0.5}, {0.3, 0.5}},   {38, {0.5, 0.5}, {0.8, 0.2}},   {39, {0.5, 0.5}, {0.2, 0.2}},
    {45, {0.47, 0.47}, {0.8, 0.8}},
};

// The box sits 10 points inside its cell on each side, leaving 20 points between neighbours; an
// outside point beyond the box must stay in that gap to hit blank paper.
constexpr double kCell = 120, kBox = 100;
const QColor kFill(20, 90, 200);

QPointF cellOrigin(int index)
{
    return QPointF((index % 6) * kCell + 10, (index / 6) * kCell + 10);
}

void drawAllShapes(CDDDrawer &drawer)
{
    int i = 0;
    for (const ShapeCase &c : kShapes) {
        TestShape shape(c.kind, QRectF(cellOrigin(i++), QSizeF(kBox, kBox)), kFill);
        shape.pen.width = 6;
        shape.Draw(&drawer, false, false, false);
    }
}

void expectShapes(const QImage &image, double scale, const char *what)
{
    int i = 0;
    for (const ShapeCase &c : kShapes) {
        const QPointF o = cellOrigin(i++);
        const QPointF in = o + QPointF(c.inside.x() * kBox, c.inside.y() * kBox);
        const QPointF out = o + QPointF(c.outside.x() * kBox, c.outside.y() * kBox);
        EXPECT_TRUE(near(at(image, in.x(), in.y(), scale), kFill)) << what << " kind " << c.kind << " inside";
        EXPECT_TRUE(near(at(image, out.x(), out.y(), scale), Qt::white)) << what << " kind " << c.kind << " outside";
    }
}

} // namespace

TEST(CDDDrawerShapes, EveryKindFillsItsOutlineOnImageAndInVectorPdf)
{
    // The table's 34 shapes take six rows of six, the last one partly filled. Beyond 36 shapes the
    // page needs more rows, or the extra ones fall off it.
    const double pageW = 6 * kCell, pageH = 6 * kCell;
    const QImage image = renderImage(pageW, pageH, 1.0, drawAllShapes);
    lumora::test::saveArtifact(image, QStringLiteral("shapes.png"));
    expectShapes(image, 1.0, "png");

    const QByteArray pdf = renderPdf(pageW, pageH, drawAllShapes);
    EXPECT_FALSE(pdfHasImages(pdf)) << "shapes must stay vectors in PDF";
    const QImage back = pdfToImage(pdf, 1.0);
    ASSERT_FALSE(back.isNull());
    lumora::test::saveArtifact(back, QStringLiteral("shapes-pdf.png"));
    expectShapes(back, 1.0, "pdf");
}

TEST(CDDDrawerShapes, ArcsTurnTheWayTheDesignDrawsThem)
{
    CDDDrawer d;
    // A quarter sector fills its square box; a half sector runs from the top through the left.
    const QPainterPath quarter = d.PathCircleSector(0, 0, 100, 100, 0, 4);
    // The disc's centre is the box's lower-right corner and its radius 100: (50, 50) is about 71
    // away and inside, (10, 10) about 127 away and outside.
    EXPECT_TRUE(quarter.contains(QPointF(50, 50)));
    EXPECT_FALSE(quarter.contains(QPointF(10, 10)));
    EXPECT_NEAR(quarter.boundingRect().right(), 100, 0.5);
    EXPECT_NEAR(quarter.boundingRect().bottom(), 100, 0.5);

    const QPainterPath half = d.PathCircleSector(0, 0, 100, 200, 0, 2);
    EXPECT_TRUE(half.contains(QPointF(50, 100)));
    EXPECT_FALSE(half.contains(QPointF(150, 100)));
    // A pie ends on its start point without closing.
    const QPointF last = half.elementAt(half.elementCount() - 1);
    EXPECT_NEAR(last.x(), 100, 1e-6);
    EXPECT_NEAR(last.y(), 0, 1e-6);

    // The moon's inner bow makes it thinner as the curvature grows; below 0.1 it is a half ellipse.
    const QPainterPath thin = d.PathMoon(0, 0, 100, 100, 0.9), half05 = d.PathMoon(0, 0, 100, 100, 0.05);
    EXPECT_TRUE(half05.contains(QPointF(90, 50)));
    EXPECT_FALSE(thin.contains(QPointF(60, 50)));
}

TEST(CDDDrawerShapes, WholeRingSliceStaysInsideItsBox)
{
    CDDDrawer d;
    // A single slice with a hole turns its inner line by a quarter turn, like its arc.
    const QPainterPath ring = d.PathCircleSector(0, 0, 100, 100, 0.5, 1);
    const QRectF b = ring.boundingRect();
    EXPECT_GE(b.left(), -0.5);
    EXPECT_GE(b.top(), -0.5);
    EXPECT_LE(b.right(), 100.5);
    EXPECT_LE(b.bottom(), 100.5);
    EXPECT_TRUE(ring.contains(QPointF(15, 50)));
    EXPECT_FALSE(ring.contains(QPointF(80, 80)));
}

TEST(CDDDrawerShapes, ValuesOfExactlyOneAndZeroNeverCollapseTheOutline)
{
    CDDDrawer d;
    // With a hole as large as the disc, both outlines would coincide and cancel out under the
    // odd-even rule. A sliver of rim has to survive, and the probe at (50, 0.1) looks for it just
    // below the top edge.
    const QPainterPath donut = d.PathCircle(0, 0, 100, 100, 1);
    EXPECT_EQ(donut.fillRule(), Qt::OddEvenFill);
    EXPECT_FALSE(donut.contains(QPointF(50, 50)));
    EXPECT_TRUE(donut.contains(QPointF(50, 0.1)));

    const QPainterPath star = d.PathStar(0, 0, 100, 100, 0, 5);
    EXPECT_FALSE(star.isEmpty());
    EXPECT_NEAR(star.boundingRect().top(), 0, 1e-6);

    const QPainterPath moon = d.PathMoon(0, 0, 100, 100, 1);
    EXPECT_GT(moon.boundingRect().width(), 0);
}

TEST(CDDDrawerShapes, PolygonsPutVertexOrEdgeAtTheTop)
{
    CDDDrawer d;
    struct Case { int sides; bool vertexOnTop; } cases[] = {{3, true}, {4, true}, {5, true}, {6, false}, {8, false}};
    for (const Case &c : cases) {
        const QPainterPath p = d.PathPolygon(0, 0, 100, 100, 0, c.sides);
        // The first element is the starting vertex. For a hexagon of radius 50 with an edge on
        // top, the upper-right vertex is at x = 50 + 50 · sin 30° = 75 and y = 50 − 50 · cos 30° ≈
        // 6.7, right of the middle and below the box edge.
        const QPointF first = p.elementAt(0);
        if (c.vertexOnTop) {
            EXPECT_NEAR(first.x(), 50, 1e-6) << c.sides;
            EXPECT_NEAR(first.y(), 0, 1e-6) << c.sides;
        } else {
            EXPECT_GT(first.x(), 50) << c.sides;
            EXPECT_GT(first.y(), 0) << c.sides; // an edge at the top, below the box edge
        }
    }
}

TEST(CDDDrawerShapes, HitTestFollowsFlipsAndTheFillRule)
{
    CDDDrawer d;
    // Right angle at the lower left; flipped horizontally it is at the lower right.
    const QPainterPath tri = d.PathTriangle(0, 0, 100, 100, 0, 1);
    EXPECT_TRUE(d.IsPointInPath(tri, 10, 80, 0, 0, 100, 100, false, false));
    // The flip mirrors about the box's middle, so (10, 80) is looked up as (90, 80), above the
    // slanted side from (0, 0) to (100, 100); (90, 90) becomes (10, 90), which is inside.
    EXPECT_FALSE(d.IsPointInPath(tri, 10, 80, 0, 0, 100, 100, true, false));
    EXPECT_TRUE(d.IsPointInPath(tri, 90, 90, 0, 0, 100, 100, true, false));
    EXPECT_FALSE(d.IsPointInPath(QPainterPath(), 10, 10, 0, 0, 100, 100, false, false));
    const QPainterPath donut = d.PathCircle(0, 0, 100, 100, 0.5);
    EXPECT_FALSE(d.IsPointInPath(donut, 50, 50, 0, 0, 100, 100, false, false));
    EXPECT_TRUE(d.IsPointInPath(donut, 50, 10, 0, 0, 100, 100, false, false));
}

TEST(CDDDrawerShapes, FigureTransformFlipsInPlaceThenRotatesAboutTheCentre)
{
    const QRectF box(20, 30, 100, 50);
    const QTransform flipped = CDDDrawer::figureTransform(20, 30, 100, 50, 0, true, true);
    EXPECT_EQ(flipped.mapRect(box), box);
    // Both flips mirror about the centre (70, 55): 2 · 70 − 20 = 120 and 2 · 55 − 30 = 80.
    EXPECT_EQ(flipped.map(QPointF(20, 30)), QPointF(120, 80));
    // A positive angle turns the top point towards larger x.
    const QTransform turned = CDDDrawer::figureTransform(0, 0, 100, 100, M_PI / 2, false, false);
    const QPointF top = turned.map(QPointF(50, 0));
    EXPECT_NEAR(top.x(), 100, 1e-9);
    EXPECT_NEAR(top.y(), 50, 1e-9);

    // Drawn with a fill and a stroke, the stroke lies on top; a pen alone strokes nothing.
    TestShape shape(1, QRectF(10, 10, 80, 80), QColor(0, 200, 0));
    shape.stroke = CDDColor(QColor(200, 0, 0));
    shape.pen.width = 10;
    const QImage img = renderImage(100, 100, 1, [&](CDDDrawer &dr) { shape.Draw(&dr, false, false, false); });
    // The 10-point stroke is centred on the edge at 10 and reaches to 15. Pixel 12 belongs to the
    // fill as well, so red there proves that the stroke was painted last.
    EXPECT_TRUE(near(img.pixelColor(12, 50), QColor(200, 0, 0)));
    EXPECT_TRUE(near(img.pixelColor(50, 50), QColor(0, 200, 0)));
    const QImage none = renderImage(100, 100, 1, [&](CDDDrawer &dr) {
        CDDPen pen(10, 0);
        dr.StrokeAndFillFigure(dr.PathRect(10, 10, 80, 80), 10, 10, 80, 80, 0, nullptr, &pen, nullptr, false, false);
    });
    EXPECT_TRUE(near(none.pixelColor(10, 50), Qt::white));
}

TEST(CDDDrawerShapes, SnappingAndPixelExactLinesAlignToDevicePixels)
{
    // Positions are rounded in device pixels, halves upwards: at scale 2, 10.3 becomes 20.6, then
    // 21, which is 10.5 points.
    struct Snap { double scale, in, out; } snaps[] = {{1, 10.4, 10}, {1, 10.5, 11}, {2, 10.3, 10.5}};
    for (const Snap &s : snaps) {
        CDDDrawer d;
        d.scale = s.scale;
        double x = s.in;
        // Null stands for a value the caller doesn't want snapped.
        d.SnapRect(&x, nullptr, nullptr, nullptr);
        EXPECT_DOUBLE_EQ(x, s.out) << s.scale << " " << s.in;
    }
    // The position depends on the stroke's width: at scale 1, 10.3 moves to 11.0 for widths 1 and
    // 3 but to 10.5 for width 2. A width of 1.3 at scale 2 is 2.6 device pixels and becomes 3, or
    // 1.5 points; 0.5 at scale 1 is below one pixel and stays.
    struct Align { double scale; float pos, width, outPos, outWidth; } aligns[] = {
        {1, 10.3f, 1, 11.0f, 1}, {1, 10.3f, 2, 10.5f, 2}, {1, 10.3f, 3, 11.0f, 3}, {1, 10.3f, 0.5f, 11.0f, 0.5f},
        {2, 10.3f, 1.3f, 10.5f, 1.5f},
    };
    for (const Align &a : aligns) {
        CDDDrawer d;
        d.scale = a.scale;
        float pos = a.pos, width = a.width;
        d.adjustPositionAndWidth(pos, width);
        EXPECT_FLOAT_EQ(pos, a.outPos) << a.scale << " " << a.width;
        EXPECT_FLOAT_EQ(width, a.outWidth) << a.scale << " " << a.width;
    }
    CDDDrawer d;
    EXPECT_EQ(d.peAdjusting(QRectF(10.2, 10.2, 5.5, 5.5)), QRectF(10.5, 10.5, 6, 6));

    // A one-pixel frame at scale 1 covers whole pixels on each side.
    const QImage frame = renderImage(40, 40, 1, [](CDDDrawer &dr) {
        dr.peStrokRect(QRectF(10, 10, 20, 20), 1, Qt::black);
    });
    // Compared exactly rather than with near(): a line off the pixel grid would be antialiased
    // into greys on two rows.
    EXPECT_EQ(frame.pixelColor(20, 10), QColor(Qt::black));
    EXPECT_EQ(frame.pixelColor(20, 11), QColor(Qt::white));
    EXPECT_EQ(frame.pixelColor(20, 9), QColor(Qt::white));
    // The lines run on pixels 10 and 30, so the frame is 21 pixels wide, and its corners must be
    // filled without a notch.
    for (const QPoint corner : {QPoint(10, 10), QPoint(30, 10), QPoint(30, 30), QPoint(10, 30)})
        EXPECT_EQ(frame.pixelColor(corner), QColor(Qt::black)) << corner.x() << "," << corner.y();
}

TEST(CDDDrawerShapes, DiscArcsUseAtLeastHalfTheBoxAsRadius)
{
    CDDDrawer d;
    const QPainterPath arc = d.PathArcWithCentre(100, 100, 80, 80, 10, true, false, QRectF(0, 0, 200, 200));
    // Radius 10 is below half the box (40): a half circle of radius 40 left of the centre.
    EXPECT_NEAR(arc.boundingRect().left(), 0, 1e-6);
    // The outline takes what lies outside the disc: (70, 100) is 30 from the centre, within the
    // radius of 40, while (50, 100) is 50 away.
    EXPECT_FALSE(arc.contains(QPointF(70, 100)));
    EXPECT_TRUE(arc.contains(QPointF(50, 100)));
    const QPainterPath bare = d.PathJustArcWithCentre(100, 100, 80, 80, 10, false);
    EXPECT_NEAR(bare.boundingRect().right(), 140, 1e-6);
}

// The outlines start where their arc starts: no point at the page's origin (which drew a line to
// the arc and made text beside a disc's rim step away from it line by line).
TEST(CDDDrawerShapes, DiscArcOutlinesStartAtTheirArc)
{
    CDDDrawer d;
    for (bool left : {false, true}) {
        const QPainterPath rim = d.PathArcWithCentre(100, 100, 80, 80, 40, left, false, QRectF(-1000, -1000, 2000, 2000));
        ASSERT_GT(rim.elementCount(), 2);
        EXPECT_EQ(rim.elementAt(0).type, QPainterPath::MoveToElement);
        EXPECT_NEAR(rim.elementAt(0).x, 100, 1e-6) << left;
        EXPECT_NEAR(std::abs(rim.elementAt(0).y - 100), 40, 1e-6) << left;
        EXPECT_EQ(rim.fillRule(), Qt::WindingFill);
        // Inside the disc, on the rim's side: no part of the outline.
        EXPECT_FALSE(rim.contains(QPointF(left ? 70 : 130, 120))) << left;
        const QPainterPath bare = d.PathJustArcWithCentre(100, 100, 80, 80, 40, left);
        // The half circle spans x 60 to 100 on the left or 100 to 140 on the right. A stray point
        // at (0, 0) would pull the right-hand arc's left bound from 100 to 0.
        EXPECT_NEAR(left ? bare.boundingRect().right() : bare.boundingRect().left(), 100, 1e-6) << left;
    }
}

TEST(CDDDrawerShapes, WrappingPathGrowsByTheInsetAndMirrors)
{
    CDDDrawer d;
    CDDWrappingPath grown(d.PathRect(10, 10, 100, 50), 0, 5, 0, false, false);
    // Five points are added on each side: 10 − 5 = 5, 100 + 2 · 5 = 110 and 50 + 2 · 5 = 60.
    EXPECT_EQ(grown.getPath().boundingRect(), QRectF(5, 5, 110, 60));

    // A vertical line has no width to grow; its height still grows.
    CDDWrappingPath line(d.PathLine(10, 10, 0, 50), 0, 5, 0, false, false);
    // Growing by a factor of (w + 10) / w would divide by zero at w = 0, so a side without extent
    // has to be left alone.
    EXPECT_EQ(line.getPath().boundingRect(), QRectF(10, 5, 0, 60));

    CDDWrappingPath mirrored(d.PathTriangle(0, 0, 100, 100, 0, 1), 1, 0, 0, true, false);
    EXPECT_TRUE(mirrored.getPath().contains(QPointF(90, 90)));
    EXPECT_FALSE(mirrored.getPath().contains(QPointF(10, 80)));
    mirrored.setWrapType(4);
    EXPECT_EQ(mirrored.getWrapType(), 4);
}

TEST(CDDDrawerShapes, ShapeKindsResetTheirCurveAndSides)
{
    // Start values that no kind below sets, so an untouched variable can be told from a written
    // one. Both are passed by pointer and carried from call to call.
    double curve = 7, sides = 9;
    CDDDrawer::defaultsForShapeKind(17, &curve, &sides);
    EXPECT_EQ(curve, 0);
    EXPECT_EQ(sides, 9); // unchanged
    CDDDrawer::defaultsForShapeKind(32, &curve, &sides);
    EXPECT_EQ(curve, 0.5);
    EXPECT_EQ(sides, 32);
    CDDDrawer::defaultsForShapeKind(45, &curve, &sides);
    EXPECT_EQ(sides, 4);
}
