// Collage layouts as geometry (the frames each type makes for a count, a size and a spacing),
// each drawn to artifacts/ and probed, and the collage generator window's preview.
#include "media/designs/CCCollageFormat.h"
#include "media/designs/CCCollageGenerator.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The settings all go in before rearrangeElements(), so the frames come from the type, count, size
// and spacing together. The default square of 400 with no spacing keeps the expected fractions
// easy to work out by hand.
CCCollageFormat laidOut(int type, unsigned count, QSizeF size = {400, 400}, float spacing = 0)
{
    CCCollageFormat format;
    format.setType(type);
    format.setElementCount(count);
    format.setSize(size);
    format.setGridSpacing(spacing);
    format.rearrangeElements();
    return format;
}

// The index must name an existing frame: elementAtIndex() gives null past either end, and this
// dereferences the result. An ASSERT_EQ on count() before the call stops a test before it reads a
// missing frame.
QRectF rectOf(const CCCollageFormat &format, int i) { return format.elementAtIndex(i)->rect(); }

// Compares each side within 0.01, since thirds such as 266.6667 have no exact value. The trace
// carries the frame's name because a failure would otherwise point only at the lines in here,
// which many calls share.
void expectRect(const QRectF &actual, const QRectF &expected, const char *what)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    EXPECT_NEAR(actual.y(), expected.y(), 0.01);
    EXPECT_NEAR(actual.width(), expected.width(), 0.01);
    EXPECT_NEAR(actual.height(), expected.height(), 0.01);
}

// The image is as large as the format and the format's own size is also the drawing size, so a
// frame's coordinates serve directly as pixel coordinates in the probes below.
QImage render(const CCCollageFormat &format)
{
    QImage image(format.size().toSize(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so it is filled before anything is drawn. Pixels
    // the layout leaves alone then have a known value.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CCCollageGeneratorView::drawFormat(&painter, format, format.size());
    return image;
}

// The colour tests allow for some blending at edges but not for a real mix: pure red (255, 0, 0)
// passes, red half mixed with white (255, 127, 127) does not.
bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool isBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }
bool isWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

// Cuts the middle down to a whole pixel. In the grid of 8 drawn at 400 x 300 with spacing 6, the
// first frame is 92.5 x 141 at (6, 6), so its middle (52.25, 76.5) is probed at (52, 76).
QPoint centreOf(const CCCollageElementFormat &e)
{
    return QPoint(int(e.x() + e.width() / 2), int(e.y() + e.height() / 2));
}

} // namespace

// A grid is always filled to whole rows, so it can hold more frames than were asked for. The frame
// sizes then follow from what remains after one spacing at each edge and one between neighbours.
TEST(CollageFormat, GridFindsColumnsAndRowsAndCountsWhatItMade)
{
    // The cases all fit one rule: rows are the square root of the count rounded down, columns the
    // count divided by the rows, rounded up. For 7 that is 2 rows and 7/2, so 4 columns; for 12 it
    // is 3 rows and 4 columns.
    struct Case { unsigned asked; int columns, rows; } cases[] = {{7, 4, 2}, {5, 3, 2}, {3, 3, 1}, {4, 2, 2}, {1, 1, 1}, {12, 4, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        const auto [columns, rows] = CCCollageFormat::gridColumnsAndRows(c.asked);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(rows, c.rows);
    }
    CCCollageFormat grid = laidOut(CCCollageFormat::Grid, 7, {400, 300}, 10);
    ASSERT_EQ(grid.count(), 8);
    // The count asked for, 7, is replaced by the 8 frames made. The generator window's slider
    // depends on this to show the real number.
    EXPECT_EQ(grid.elementCount(), 8u);
    // (400 - 5*10)/4 = 87.5 wide, (300 - 3*10)/2 = 135 high, row by row.
    expectRect(rectOf(grid, 0), {10, 10, 87.5, 135}, "first");
    // A column step is 87.5 + 10 = 97.5, which puts the fourth frame at 302.5 and its right edge
    // at 390, one spacing short of the width.
    expectRect(rectOf(grid, 3), {10 + 3 * 97.5, 10, 87.5, 135}, "end of the first row");
    // Index 4 starts the second row, at 10 + 135 + 10 = 155.
    expectRect(rectOf(grid, 4), {10, 155, 87.5, 135}, "second row");
    // One frame: the whole size less the spacing.
    expectRect(rectOf(laidOut(CCCollageFormat::Grid, 1, {400, 300}, 10), 0), {10, 10, 380, 280}, "one");
}

// The mosaic cuts its area across the longer side, so a wide size and a tall one of the same count
// give mirrored layouts. Counts outside the table are halved into two bands, and each band is laid
// out in turn.
TEST(CollageFormat, MosaicSplitsByTheTableAndRecursively)
{
    CCCollageFormat wide = laidOut(CCCollageFormat::Mosaic, 3, {400, 300});
    ASSERT_EQ(wide.count(), 3);
    expectRect(rectOf(wide, 0), {0, 0, 266.6667, 300}, "left two thirds");
    expectRect(rectOf(wide, 1), {266.6667, 0, 133.3333, 150}, "right third, top");
    expectRect(rectOf(wide, 2), {266.6667, 150, 133.3333, 150}, "right third, bottom");

    // The same count with width and height exchanged: the large frame now lies on top, and the
    // remaining third is cut side by side instead of one above the other.
    CCCollageFormat tall = laidOut(CCCollageFormat::Mosaic, 3, {300, 400});
    ASSERT_EQ(tall.count(), 3);
    expectRect(rectOf(tall, 0), {0, 0, 300, 266.6667}, "top two thirds");
    expectRect(rectOf(tall, 1), {0, 266.6667, 150, 133.3333}, "below, left");
    expectRect(rectOf(tall, 2), {150, 266.6667, 150, 133.3333}, "below, right");

    // 11 is not in the table: 6 frames in the band of 6/11 at the top, 5 in the 5/11 below.
    CCCollageFormat eleven = laidOut(CCCollageFormat::Mosaic, 11);
    ASSERT_EQ(eleven.count(), 11);
    // 400 * 6 / 11 is about 218.18, the line no frame may cross.
    const double border = 400.0 * 6 / 11;
    int above = 0, below = 0;
    double area = 0;
    // A frame that crosses the border is counted neither above nor below, so the two totals would
    // then miss 6 and 5. The 0.01 allows for rounding in frames that end exactly on the border.
    for (const CCCollageElementFormat &e : eleven.elementArray()) {
        area += e.width() * e.height();
        if (e.y() + e.height() <= border + 0.01)
            ++above;
        else if (e.y() >= border - 0.01)
            ++below;
    }
    EXPECT_EQ(above, 6);
    EXPECT_EQ(below, 5);
    EXPECT_NEAR(area, 400.0 * 400, 1.0); // the mosaic tiles the whole size

    // Unlike the grid, a mosaic makes exactly the number asked for, with nothing added to fill a
    // row.
    for (unsigned n : {2u, 5u, 6u, 9u, 10u, 12u, 20u}) {
        SCOPED_TRACE(n);
        CCCollageFormat mosaic = laidOut(CCCollageFormat::Mosaic, n, {500, 300});
        EXPECT_EQ(mosaic.count(), int(n));
    }
}

// The count asked for covers only the surrounding frames; the centre comes on top of it, so 8
// gives 9 with the centre at index 0. The centre takes the middle half of each side, 100 to 300 of
// 400.
TEST(CollageFormat, FrameMosaicDealsTheFramesToFourBandsAroundTheCentre)
{
    CCCollageFormat format = laidOut(CCCollageFormat::FrameMosaic, 8);
    ASSERT_EQ(format.count(), 9);
    expectRect(rectOf(format, 0), {100, 100, 200, 200}, "centre");
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int i = 1; i < format.count(); ++i) {
        const QRectF r = rectOf(format, i);
        // Each comparison adds 0 or 1. Left and right look only at x, so a frame in a corner
        // belongs to a side band, while top and bottom also demand that it lies between 100 and
        // 300. That way no frame is counted twice.
        left += r.right() <= 100.01;
        right += r.left() >= 299.99;
        top += r.left() >= 99.99 && r.right() <= 300.01 && r.bottom() <= 100.01;
        bottom += r.left() >= 99.99 && r.right() <= 300.01 && r.top() >= 299.99;
    }
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 2);
    EXPECT_EQ(top, 2);
    EXPECT_EQ(bottom, 2);
}

// The count names the satellites and the centre circle is one more frame, at index 0. All measures
// come from the shorter side, here 300, so the ring stays inside a wide size.
TEST(CollageFormat, CircleStarPutsItsSatellitesAroundTheCentre)
{
    for (unsigned n : {5u, 6u}) {
        SCOPED_TRACE(n);
        CCCollageFormat format = laidOut(CCCollageFormat::CircleStar, n, {400, 300});
        ASSERT_EQ(format.count(), int(n) + 1);
        EXPECT_EQ(format.elementAtIndex(0)->elementType(), 17);
        expectRect(rectOf(format, 0), {125, 75, 150, 150}, "centre circle");
        // d is about 50 and R about 200, so the satellites' middles lie 100 from the centre. The
        // centre circle has a radius of 75 and a satellite one of 25, so they just touch, and the
        // ring ends at 125, inside the 150 available.
        const double d = 300 * 16.666666 / 100, R = d + 300 * 0.5;
        for (int i = 1; i <= int(n); ++i) {
            const QRectF r = rectOf(format, i);
            EXPECT_NEAR(r.width(), d, 0.01);
            EXPECT_NEAR(QLineF(r.center(), QPointF(200, 150)).length(), R / 2, 0.01);
        }
        // The first satellite straight below the centre, or half a step (30°) on for 6.
        const QPointF first = rectOf(format, 1).center() - QPointF(200, 150);
        // With y growing downwards, atan2(-x, y) measures the turn from straight below, so 0 means
        // directly under the centre. The absolute value accepts the half step of the 6 satellites
        // on either side.
        const double angle = std::atan2(-first.x(), first.y());
        EXPECT_NEAR(std::abs(angle), n == 6 ? kPi / 6 : 0, 1e-4);
    }
}

// Fewer than four slices are raised to four, except for a count of zero, which makes no frames as
// tested further down. All slices belong to one circle of 0.8 times the size.
TEST(CollageFormat, SectorsMakeAtLeastFourSlicesOfOneCircle)
{
    CCCollageFormat donut = laidOut(CCCollageFormat::CircleSectorDonut, 2);
    ASSERT_EQ(donut.count(), 4);
    for (int i = 0; i < 4; ++i) {
        const CCCollageElementFormat *e = donut.elementAtIndex(i);
        EXPECT_EQ(e->elementType(), 45);
        // The side count is 4, the number of slices made, and not the 2 that were asked for.
        EXPECT_FLOAT_EQ(e->sideCount(), 4);
        EXPECT_FLOAT_EQ(e->curveRadius(), 0);
        EXPECT_NEAR(e->width(), 160, 0.01); // D = 400 * 0.8, frames D/2
    }
    // The circle of 320 leaves 40 at each edge of 400. The first frame spans x 40 to 200 and
    // starts at y 200, so its top right corner is the circle's centre.
    EXPECT_NEAR(donut.elementAtIndex(0)->x(), 40, 0.01);
    EXPECT_NEAR(donut.elementAtIndex(0)->y(), 200, 0.01);
    // Each next frame is the one before turned a quarter about the centre.
    EXPECT_NE(rectOf(donut, 1).topLeft(), rectOf(donut, 0).topLeft());
    CCCollageFormat lemon = laidOut(CCCollageFormat::CircleSectorLemon, 6);
    ASSERT_EQ(lemon.count(), 6);
    // The curve radius is what sets the two sector types apart here: 0.5 for the lemon, 0 for the
    // donut above.
    EXPECT_FLOAT_EQ(lemon.elementAtIndex(3)->curveRadius(), 0.5f);
}

// Pile frames keep 250 x 150 whatever the size of the layout, and only their place and tilt vary.
// Thirty of them give the bounds below many positions to be tried on.
TEST(CollageFormat, PicturePileFramesAreFixedSizeAndBarelyTilted)
{
    CCCollageFormat pile = laidOut(CCCollageFormat::PicturePile, 30, {400, 300});
    ASSERT_EQ(pile.count(), 30);
    for (const CCCollageElementFormat &e : pile.elementArray()) {
        EXPECT_EQ(e.width(), 250);
        EXPECT_EQ(e.height(), 150);
        // The limits are two thirds of 400 and of 300, rounded down. They bound the frame's corner
        // only: a frame at x 266 reaches 516 and so runs past the right edge.
        EXPECT_LE(e.x(), 266);
        EXPECT_LE(e.y(), 200);
        // The angle is held in radians, so it is turned into degrees and rounded to a thousandth
        // before the exact comparison with -1, 0 and 1.
        const double deg = std::round(e.angle() * 180 / kPi * 1000) / 1000;
        EXPECT_TRUE(deg == -1 || deg == 0 || deg == 1) << deg;
    }
}

// Zero has to win over the layouts' own additions: the centre frame of the frame mosaic and the
// star, and the minimum of four slices.
TEST(CollageFormat, CountZeroMakesNoFramesAndBadIndexesAreRefused)
{
    for (int type = 0; type < CCCollageFormat::kTypeCount; ++type) {
        SCOPED_TRACE(type);
        CCCollageFormat format = laidOut(type, 0);
        EXPECT_EQ(format.count(), 0);
        // EXPECT_EQ above does not end the test, so if a type did make frames for zero, this loop
        // would also report any width spoilt by a division by zero.
        for (const CCCollageElementFormat &e : format.elementArray())
            EXPECT_TRUE(std::isfinite(e.width()));
    }
    // The grid's own method is called directly as well, with a wide and a tall area, as it takes
    // the count and the area as arguments.
    CCCollageFormat grid;
    grid.rearrangeElementsByGridWithElementCount(0, QRectF(0, 0, 100, 50));
    grid.rearrangeElementsByGridWithElementCount(0, QRectF(0, 0, 50, 100));
    EXPECT_EQ(grid.count(), 0);
    EXPECT_EQ(laidOut(99, 5).count(), 0); // an unknown type lays out nothing

    CCCollageFormat format = laidOut(CCCollageFormat::Grid, 4);
    // The expected warning has to be registered before the call that prints it, and must match
    // word for word. Index 4 is the first one past the four frames 0 to 3.
    QTest::ignoreMessage(QtWarningMsg, "Invalid element index =4");
    EXPECT_EQ(format.elementAtIndex(4), nullptr);
    QTest::ignoreMessage(QtWarningMsg, "Invalid element index =-1");
    EXPECT_EQ(format.elementAtIndex(-1), nullptr);
    // Removing at a bad index is silently ignored, and the count stays at 4.
    format.removeElementAtIndex(7);
    format.removeElementAtIndex(-1);
    EXPECT_EQ(format.count(), 4);
    format.removeElementAtIndex(0);
    EXPECT_EQ(format.count(), 3);
    // A copy owns its frames.
    CCCollageFormat copy = format;
    // Emptying the original after the copy was made would leave the copy with 0 frames if the two
    // shared them.
    format.removeAll();
    EXPECT_EQ(copy.count(), 3);
}

TEST(CollageFormat, AnglesStayWithinHalfATurn)
{
    // Whole turns are taken off until the angle lies between -π and π: 4 becomes about -2.28, and
    // 3.5π loses two turns to give -π/2. Both ends are allowed and keep their sign, so -3π gives
    // -π and not π.
    struct Case { double in, out; } cases[] = {{3 * kPi, kPi}, {-3 * kPi, -kPi}, {4, 4 - 2 * kPi}, {0.5, 0.5},
                                               {kPi, kPi}, {-kPi, -kPi}, {7 * kPi / 2, -kPi / 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        CCCollageElementFormat e;
        e.setAngle(c.in);
        EXPECT_NEAR(e.angle(), c.out, 1e-5);
    }
}

TEST(CollageFormat, EveryLayoutDrawsItsFramesFirstRedThenBlue)
{
    struct Case { int type; unsigned count; const char *file; } cases[] = {
        {CCCollageFormat::PicturePile, 4, "collage-pile.png"},  {CCCollageFormat::Mosaic, 5, "collage-mosaic.png"},
        {CCCollageFormat::FrameMosaic, 8, "collage-frame-mosaic.png"}, {CCCollageFormat::Grid, 7, "collage-grid.png"},
        {CCCollageFormat::CircleStar, 6, "collage-star.png"}, {CCCollageFormat::CircleSectorDonut, 6, "collage-donut.png"},
        {CCCollageFormat::CircleSectorLemon, 6, "collage-lemon.png"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // This line and the sector check below compare type numbers, so a change in the order of
        // the types changes which cases they cover.
        CCCollageFormat format = laidOut(c.type, c.count, {400, 300}, c.type >= 5 ? 0 : 6);
        const QImage image = render(format);
        lumora::test::saveArtifact(image, QString::fromLatin1(c.file));
        if (c.type != CCCollageFormat::Mosaic && c.type != CCCollageFormat::PicturePile) {
            // Layouts that leave the edges free: white ground in a black border.
            EXPECT_TRUE(isWhite(image.pixel(3, 3)));
            EXPECT_EQ(qRed(image.pixel(0, 150)), 0) << "the black border";
        }
        if (c.type >= CCCollageFormat::CircleSectorDonut) {
            // Sectors: red and blue both somewhere in the picture.
            bool red = false, blue = false;
            // Every second pixel in both directions is enough to find a slice, 30000 samples of a
            // 400 x 300 picture.
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2) {
                    red |= isRed(image.pixel(x, y));
                    blue |= isBlue(image.pixel(x, y));
                }
            EXPECT_TRUE(red && blue);
            continue;
        }
        if (c.type == CCCollageFormat::PicturePile)
            continue; // piled frames cover each other
        EXPECT_TRUE(isRed(image.pixel(centreOf(*format.elementAtIndex(0)))));
        // The last index comes from count(), not from the number asked for: the grid makes 8
        // frames of 7, the frame mosaic 9 of 8 and the star 7 of 6.
        EXPECT_TRUE(isBlue(image.pixel(centreOf(*format.elementAtIndex(format.count() - 1)))));
    }
}

// Follows one session of the shared window: a control changes the format, the view shows the same
// format, and closing keeps the settings for the next time it is shown.
TEST(CollageGenerator, WindowPreviewFollowsTheControlsAndButtonsOnlyClose)
{
    // The window is one shared object that keeps its state, so the starting values checked below,
    // a grid of 4, hold only while nothing earlier in the same run has changed them.
    CCCollageGeneratorController *generator = CCCollageGeneratorController::sharedCollageGeneratorController();
    EXPECT_EQ(generator, CCCollageGeneratorController::sharedCollageGeneratorController());
    generator->showWindow();
    // The view has its final size only once the window is on screen, and the format's size is
    // compared with it below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(generator));
    QComboBox *popup = generator->typePopup();
    ASSERT_EQ(popup->count(), 7);
    EXPECT_EQ(popup->itemText(0), QStringLiteral("Picture Pile"));
    EXPECT_EQ(popup->itemText(6), QStringLiteral("Circle Sector Lemon"));
    EXPECT_EQ(popup->currentData().toInt(), int(CCCollageFormat::Grid));
    EXPECT_EQ(generator->collageFormat().count(), 4);
    EXPECT_EQ(generator->collageFormat().size(), QSizeF(generator->generatorView()->size()));

    // Moving the slider to 7 lays out a grid of 8, and that number is written back to the slider.
    generator->elementCountSlider()->setValue(7);
    EXPECT_EQ(generator->collageFormat().count(), 8);
    EXPECT_EQ(generator->elementCountSlider()->value(), 8);
    popup->setCurrentIndex(popup->findData(int(CCCollageFormat::Mosaic)));
    // QComboBox emits activated() only for a choice by the user, not for setCurrentIndex(), so the
    // signal is sent by hand after the index is set.
    Q_EMIT popup->activated(popup->currentIndex());
    EXPECT_EQ(generator->collageFormat().type(), int(CCCollageFormat::Mosaic));
    EXPECT_EQ(generator->generatorView()->collageFormat().count(), generator->collageFormat().count());
    // The slider holds whole numbers, with kSpacingSteps of them to one unit of spacing, so five
    // times that many steps means a spacing of 5.
    generator->gridSpacingSlider()->setValue(5 * CCCollageGeneratorController::kSpacingSteps);
    EXPECT_FLOAT_EQ(generator->collageFormat().gridSpacing(), 5);

    const QImage shot = generator->generatorView()->grab().toImage();
    lumora::test::saveArtifact(generator->grab().toImage(), QStringLiteral("collage-generator.png"));
    const CCCollageFormat &shown = generator->generatorView()->collageFormat();
    const qreal dpr = shot.devicePixelRatio();
    // grab() returns device pixels, while the frames are in the view's own units. At a ratio of 2
    // the point (50, 40) is found at (100, 80).
    EXPECT_TRUE(isRed(shot.pixel((centreOf(*shown.elementAtIndex(0)) * dpr))));
    EXPECT_TRUE(isBlue(shot.pixel((centreOf(*shown.elementAtIndex(1)) * dpr))));

    // Scramble lays a pile out again.
    popup->setCurrentIndex(popup->findData(int(CCCollageFormat::PicturePile)));
    Q_EMIT popup->activated(popup->currentIndex());
    const QRectF before = generator->collageFormat().elementAtIndex(0)->rect();
    bool moved = false;
    // The places are drawn at random, so a single scramble might put the first frame where it was.
    // Five tries make a false failure very unlikely.
    for (int i = 0; i < 5 && !moved; ++i) {
        QTest::mouseClick(generator->scrambleButton(), Qt::LeftButton);
        moved = generator->collageFormat().elementAtIndex(0)->rect() != before;
    }
    EXPECT_TRUE(moved);

    const int frames = generator->collageFormat().count();
    // OK only hides the window. The type and count checked after it is shown again must be those
    // left by the pile above.
    QTest::mouseClick(generator->okButton(), Qt::LeftButton);
    EXPECT_FALSE(generator->isVisible());
    generator->showWindow();
    EXPECT_EQ(generator->collageFormat().type(), int(CCCollageFormat::PicturePile)); // the last settings
    EXPECT_EQ(generator->collageFormat().count(), frames);
    // Cancel closes the window just as OK does, which also leaves the shared window hidden for
    // whatever runs next.
    QTest::mouseClick(generator->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(generator->isVisible());
}
