/*
 * Checks zooming at two levels. The first tests call the step, title and page geometry functions
 * with plain numbers and need no window. The rest open a real window and drive it through its zoom
 * cells, pop-up, menu, keys and key-value names, then read back the percentage, the fit mode or
 * the visible part of the page. As a new window starts fitted to the page, tests that depend on a
 * certain percentage set it first.
 */
#include "WindowTestSupport.h"

#include "mainwindow/CCModeMatrix.h"
#include "mainwindow/CCZoomSteps.h"

#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

using namespace windowtest;

TEST(ZoomSteps, StepsAndPopUpTitles)
{
    struct Step
    {
        float from;
        bool up;
        float to;
    };
    // A value close to a step counts as being on it. From 101 down gives 75, as if from 100, while
    // 102 is far enough away to give 100. Likewise 124 up skips 125 and gives 150, but 123 up
    // gives 125. The ends hold: 1400 stays on the way up, 25 on the way down, and 10 goes to 25
    // either way.
    const Step steps[] = {{100, true, 125}, {100, false, 75}, {101, false, 75}, {102, false, 100}, {124, true, 150},
                          {123, true, 125}, {1400, true, 1400}, {25, false, 25}, {10, false, 25}, {10, true, 25}};
    for (const Step &s : steps)
        EXPECT_EQ(CCZoom::boundaryTo(s.from, 1, s.up), s.to) << s.from << (s.up ? " up" : " down");
    // The display factor takes no part in the steps: 200 on a factor-2 display is 100.
    EXPECT_EQ(CCZoom::boundaryTo(200, 2, true), 125);

    // Titles below 100 need not come back as they are: 90 becomes 100 and 10 becomes 20. A title
    // with no number also gives 20.
    EXPECT_EQ(CCZoom::percentFromTitle(QStringLiteral("90%")), 100);
    EXPECT_EQ(CCZoom::percentFromTitle(QStringLiteral("10%")), 20);
    EXPECT_EQ(CCZoom::percentFromTitle(QStringLiteral("150%")), 150);
    EXPECT_EQ(CCZoom::percentFromTitle(QStringLiteral("Fit")), 20);
}

TEST(ZoomSteps, FitAndGeometry)
{
    // A 360 x 360 page in a 440 x 640 content area fitted: zoom 400/360, canvas 440 wide,
    // the page centred vertically.
    const CCZoom::PageGeometry g = CCZoom::pageGeometry(360, 360, QRectF(), QSizeF(440, 640), 1, CCZoom::kFitPage);
    EXPECT_NEAR(g.zoom, 400.0 / 360.0, 1e-9);
    EXPECT_NEAR(g.frameSize.width(), 440, 0.01);
    EXPECT_NEAR(g.frameSize.height(), 640, 0.01);
    // The bounds start above the page, so y is negative. Scaled to widget units it is the empty
    // band over the page: (640 - 400) / 2 = 120.
    EXPECT_NEAR(-g.bounds.y() * g.effectiveZoom, (640 - 400) / 2.0, 1.0);
    // An object 100 points left of the page widens the canvas on both sides.
    const CCZoom::PageGeometry off = CCZoom::pageGeometry(100, 100, QRectF(-100, 10, 20, 20), QSizeF(200, 200), 2, -1);
    // The object reaches x -100, so to keep the page's middle at 50 the bounds must run from -100
    // to 200. That is 300 points, or 600 units at factor 2, plus 40 units of margin.
    EXPECT_NEAR(off.bounds.center().x(), 50, 1);
    EXPECT_GE(off.frameSize.width(), 300 * 2 + 40 - 1);
    // The bounds origin lies on a half pixel.
    const double px = off.bounds.x() * off.effectiveZoom;
    EXPECT_NEAR(px - std::floor(px), 0.5, 1e-6);
}

class ZoomWindowTest : public WindowTest
{
};

TEST_F(ZoomWindowTest, CellsPopUpMenuAndKeysFollowTheSteps)
{
    CCMainWindowController *c = openWindow();
    c->setZoomByValue(100);
    EXPECT_NEAR(c->zoomPercent(), 100, 0.01);

    // The zoom matrix's cells; a zoom cell never stays pressed.
    QTest::mouseClick(c->zoomMatrix()->cellAt(0), Qt::LeftButton);
    EXPECT_NEAR(c->zoomPercent(), 125, 0.01);
    EXPECT_FALSE(c->zoomMatrix()->cellAt(0)->state());
    EXPECT_EQ(c->zoomMatrix()->cellAt(0)->backgroundIndex(), 0);
    // Set back to 100 first, since a step down from 125 would give 100 and not 75.
    c->setZoomByValue(100);
    QTest::mouseClick(c->zoomMatrix()->cellAt(1), Qt::LeftButton);
    EXPECT_NEAR(c->zoomPercent(), 75, 0.01);
    EXPECT_EQ(CCModeCell::backgroundName(c->zoomMatrix()->cellAt(1)->backgroundIndex()), QStringLiteral("right_normal"));

    // The pop-up: a title beginning with 90 zooms to 100, and its title follows.
    QAction ninety(QStringLiteral("90%"));
    // This action is not in the menu; it is handed straight to the controller, so the title alone
    // decides the zoom.
    ninety.setData(0);
    c->setZoom(&ninety);
    EXPECT_NEAR(c->zoomPercent(), 100, 0.01);
    EXPECT_EQ(c->scrollView()->zoomPopUpButton()->text(), QStringLiteral("100%"));
    for (QAction *item : c->scrollView()->zoomMenu()->actions())
        if (item->text() == QLatin1String("400%"))
            item->trigger();
    EXPECT_NEAR(c->zoomPercent(), 400, 0.01);

    // The View menu and its keys.
    c->setZoomByValue(124);
    QAction *zoomIn = nullptr;
    for (QAction *menu : c->window()->menuBar()->actions())
        for (QAction *item : menu->menu()->actions())
            if (item->text() == QLatin1String("Zoom In"))
                zoomIn = item;
    ASSERT_TRUE(zoomIn);
    zoomIn->trigger();
    EXPECT_NEAR(c->zoomPercent(), 150, 0.01);
    c->setZoomByValue(1400);
    QTest::keyClick(c->docView(), Qt::Key_Plus, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_NEAR(c->zoomPercent(), 1400, 0.01);
    c->setZoomByValue(25);
    QTest::keyClick(c->docView(), Qt::Key_Minus, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_NEAR(c->zoomPercent(), 25, 0.01);
    c->setZoomByValue(101);
    QTest::keyClick(c->docView(), Qt::Key_Minus, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_NEAR(c->zoomPercent(), 75, 0.01);
}

TEST_F(ZoomWindowTest, ZoomKeepsTheCentrePoint)
{
    // A small window at 300 percent is meant to leave room to scroll. The extra 57 units move the
    // view off its starting position, so a zoom that merely recentred the page would be noticed.
    CCMainWindowController *c = openWindow(QSize(700, 500));
    c->setZoomByValue(300);
    c->scrollView()->horizontalScrollBar()->setValue(c->scrollView()->horizontalScrollBar()->value() + 57);
    const QPointF before = c->docView()->visiblePageRect().center();
    c->zoomIn();
    EXPECT_NEAR(c->zoomPercent(), 400, 0.01);
    const QPointF after = c->docView()->visiblePageRect().center();
    // Scroll bars hold whole numbers, so the centre may move by a fraction of a point.
    EXPECT_NEAR(after.x(), before.x(), 1.0);
    EXPECT_NEAR(after.y(), before.y(), 1.0);
}

TEST_F(ZoomWindowTest, FitModesAndTheirCheckMarks)
{
    CCMainWindowController *c = openWindow();
    // Every window opens fitted to the page.
    EXPECT_EQ(c->fitSizeMode(), CCZoom::kFitPage);
    EXPECT_TRUE(c->valueForKey(QStringLiteral("zoomFitPage")).toBool());

    QMenu *menu = c->scrollView()->zoomMenu();
    // Finds a fit item by its number. Only checkable items count, because an action without data
    // also reads as 0 and other items may carry numbers of their own.
    auto item = [menu](int tag) -> QAction * {
        for (QAction *a : menu->actions())
            if (a->isCheckable() && a->data().toInt() == tag)
                return a;
        return nullptr;
    };
    // Emits the menu's signal without showing it, so the check marks are brought up to date before
    // they are read.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    EXPECT_TRUE(item(3)->isChecked());
    EXPECT_FALSE(item(1)->isChecked());

    item(1)->trigger(); // fit width
    EXPECT_EQ(c->fitSizeMode(), CCZoom::kFitWidth);
    EXPECT_TRUE(c->valueForKey(QStringLiteral("zoomFitWidth")).toBool());
    QMetaObject::invokeMethod(menu, "aboutToShow");
    EXPECT_TRUE(item(1)->isChecked());
    EXPECT_FALSE(item(3)->isChecked());
    // The canvas is the content width less 20 units on each side.
    const double width = c->ftView()->getDocumentSizeX() * c->docView()->convertToPoint(1);
    EXPECT_NEAR(width, c->scrollView()->viewport()->width() - 40, 1.0);

    // Choosing the checked fit item again clears the mode; any zoom clears it too.
    item(1)->trigger();
    EXPECT_EQ(c->fitSizeMode(), CCZoom::kFitNone);
    // Sets a mode through its key instead of the menu, so that `zoomIn` has one to clear.
    c->setValueForKey(true, QStringLiteral("zoomFitHeight"));
    EXPECT_EQ(c->fitSizeMode(), CCZoom::kFitHeight);
    c->zoomIn();
    EXPECT_EQ(c->fitSizeMode(), CCZoom::kFitNone);
}

TEST_F(ZoomWindowTest, ADisplayOfTwiceTheDensityShowsAPointAsTwoUnits)
{
    CCMainWindowController *c = openWindow();
    // The factor is set before the zoom, so that 100 percent is applied at the new density.
    c->docView()->setDisplayModeFactor(2);
    c->setZoomByValue(100);
    EXPECT_NEAR(c->docView()->convertToPoint(1), 2, 1e-6);
    EXPECT_NEAR(c->zoomPercent(), 100, 0.01);
    EXPECT_EQ(c->scrollView()->zoomPopUpButton()->text(), QStringLiteral("100%"));
    // The step starts from 100 percent, not from the doubled scale of 200, and so gives 125.
    c->zoomIn();
    EXPECT_NEAR(c->zoomPercent(), 125, 0.01);
}
