/*
 * Drives a search field that doubles as a progress bar, and checks its cell's geometry and image
 * names, its signals and its rendered pixels. The position set with setDoubleValue ties these
 * together: above 0 a search is running, which adds a stop button at the right end, narrows the
 * text and keeps a newly focused field from being edited. Reaching the maximum or releasing the
 * mouse over the stop button puts it back to 0. Tests that send mouse events or move the focus
 * show their window first and wait for it.
 */
#include "widgets/CCSearchField.h"
#include "widgets/CCSearchFieldCell.h"

#include "WidgetShots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

TEST(CCSearchField, ProgressPositionAndStopButton)
{
    CCSearchField field;
    field.resize(200, 21);
    EXPECT_EQ(field.doubleValue(), 0);
    EXPECT_EQ(field.searchCell()->rightCapImage(false), QStringLiteral("search_white_right"));
    // Idle text runs from x = 24 to 193; during a search it ends at 181, twelve points earlier,
    // beside the stop button.
    EXPECT_EQ(field.searchCell()->textRectForFrame(QRectF(0, 0, 200, 21)), QRectF(24, 3, 169, 21));

    field.setDoubleValue(50);
    EXPECT_EQ(field.searchCell()->rightCapImage(false), QStringLiteral("search_white_unpr_del"));
    EXPECT_EQ(field.searchCell()->textRectForFrame(QRectF(0, 0, 200, 21)), QRectF(24, 3, 157, 21));

    // Width 200 at 50 of 0..100 reaches 100: the left cap whole, 76 of the middle, no right cap.
    const CCSearchFieldCell::ProgressPieces half = field.searchCell()->progressPieces(200);
    EXPECT_EQ(half.left, 24);
    EXPECT_EQ(half.middle, 76);
    EXPECT_EQ(half.right, 0);
    // 95 of 100 reaches 190: the left cap's 24, the whole middle of 200 - 24 - 24 = 152, and 14 of
    // the right cap.
    field.setDoubleValue(95);
    EXPECT_EQ(field.searchCell()->progressPieces(200).middle, 152);
    EXPECT_EQ(field.searchCell()->progressPieces(200).right, 14);

    // Setting the maximum ends the search.
    field.setDoubleValue(100);
    EXPECT_EQ(field.doubleValue(), 0);
    EXPECT_EQ(field.searchCell()->rightCapImage(false), QStringLiteral("search_white_right"));
}

TEST(CCSearchField, StopButtonActsOnlyWhenReleasedOverItWhileSearching)
{
    CCSearchField field;
    field.resize(200, 21);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    QSignalSpy stops(&field, &CCSearchField::stopSearch);

    field.setDoubleValue(40);
    // Pressed, dragged out and released: nothing.
    QTest::mousePress(&field, Qt::LeftButton, Qt::NoModifier, QPoint(190, 10));
    // x = 190 lies in the right cap, which spans 176 to 200 at this width. Pressing changes the
    // image but does not stop the search yet; the release decides that.
    EXPECT_TRUE(field.searchCell()->clearButtonPressed());
    EXPECT_EQ(field.searchCell()->rightCapImage(false), QStringLiteral("search_white_pr_del"));
    QTest::mouseMove(&field, QPoint(100, 10));
    EXPECT_FALSE(field.searchCell()->clearButtonPressed());
    QTest::mouseRelease(&field, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    EXPECT_EQ(stops.count(), 0);
    EXPECT_EQ(field.doubleValue(), 40);

    // Released over it: the search stops and the position goes back to 0.
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(190, 10));
    EXPECT_EQ(stops.count(), 1);
    EXPECT_EQ(field.doubleValue(), 0);

    // With no search running a release there does nothing.
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(190, 10));
    EXPECT_EQ(stops.count(), 1);
}

TEST(CCSearchField, ModeMenuPlaceholderAndSimpleMode)
{
    CCSearchField field;
    field.resize(200, 21);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    QSignalSpy texts(&field, &CCSearchField::searchText);
    QSignalSpy internets(&field, &CCSearchField::searchInternet);
    CCSearchFieldCell *cell = field.searchCell();
    EXPECT_EQ(field.emptyString(), QStringLiteral("Collection"));

    // The magnifier (up to x = 24) opens the menu; x = 25 edits.
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(24, 10));
    // The click has returned with the menu still open, so the menu has to be opened without
    // blocking; a modal exec() would hold the test at the click.
    EXPECT_TRUE(cell->menu()->isVisible());
    cell->menu()->hide();
    QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, QPoint(25, 10));
    EXPECT_FALSE(cell->menu()->isVisible());

    // Switching to Internet runs the search again in that mode; choosing it again does not.
    cell->menu()->actions().at(1)->trigger();
    EXPECT_EQ(internets.count(), 1);
    EXPECT_EQ(field.emptyString(), QStringLiteral("Internet"));
    EXPECT_TRUE(cell->menu()->actions().at(1)->isChecked());
    EXPECT_FALSE(cell->menu()->actions().at(0)->isChecked());
    cell->menu()->actions().at(1)->trigger();
    EXPECT_EQ(internets.count(), 1);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(internets.count(), 2);
    EXPECT_EQ(texts.count(), 0);

    // Simple mode: no menu, no placeholder, a search on every edit.
    cell->setSimpleMode();
    EXPECT_TRUE(cell->menu()->actions().isEmpty());
    EXPECT_EQ(field.emptyString(), QString());
    EXPECT_EQ(cell->leftCapImage(), QStringLiteral("search_white_left_simple"));
    // Two letters make two searches, and they come out as searchText although Internet was the
    // mode before.
    QTest::keyClicks(&field, QStringLiteral("ab"));
    EXPECT_EQ(texts.count(), 2);
}

TEST(CCSearchField, EditingWaitsForTheSearchToEnd)
{
    CCSearchField field;
    field.resize(200, 21);
    field.setDoubleValue(30);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    field.setFocus();
    // Taking the focus during a search makes the field read-only and hides the progress, though
    // the position stays 30. Losing the focus brings the progress back. Once the position is 0,
    // taking the focus again allows editing.
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_FALSE(field.searchCell()->drawsProgress());
    field.clearFocus();
    EXPECT_TRUE(field.searchCell()->drawsProgress());
    field.setDoubleValue(0);
    field.setFocus();
    EXPECT_FALSE(field.isReadOnly());
}

TEST(CCSearchField, PlaceholderShowsOnlyWhenNothingIsTyped)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new CCSearchField;
    auto *other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    // Keyboard focus belongs to the active window, so the focus checks below need this window
    // activated first.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    other->setFocus();
    EXPECT_TRUE(field->showsPlaceholder());
    field->setFocus();
    EXPECT_FALSE(field->showsPlaceholder()); // being edited
    field->clearFocus();
    other->clearFocus();
    ASSERT_EQ(window.focusWidget(), nullptr);
    EXPECT_FALSE(field->showsPlaceholder()); // the window itself holds the focus
    other->setFocus();
    field->setText(QStringLiteral("x"));
    EXPECT_FALSE(field->showsPlaceholder());
}

TEST(CCSearchField, Screenshots)
{
    QWidget sheet;
    auto *layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    // Adding to the layout hands the label and the field to the sheet, which deletes them with
    // itself. The pixel positions further down count on the fixed width of 240.
    auto add = [&](const QString &caption, CCSearchField *field) {
        auto *label = new QLabel(caption);
        label->setStyleSheet(QStringLiteral("color: #444; font-size: 11px"));
        layout->addWidget(label);
        field->setFixedWidth(240);
        layout->addWidget(field);
    };
    auto *idle = new CCSearchField;
    add(QStringLiteral("Collection, idle"), idle);
    auto *collection = new CCSearchField;
    collection->setText(QStringLiteral("sunset"));
    collection->setDoubleValue(45);
    add(QStringLiteral("Collection, searching 45 %"), collection);
    auto *internet = new CCSearchField;
    internet->searchCell()->switchToInternet(internet->searchCell()->menu()->actions().at(1));
    internet->setDoubleValue(80);
    internet->searchCell()->setClearButtonPressed(true);
    add(QStringLiteral("Internet, searching 80 %, stop pressed"), internet);
    auto *simple = new CCSearchField;
    simple->searchCell()->setSimpleMode();
    simple->setText(QStringLiteral("Beach party"));
    // Chosen so that the progress ends on a whole pixel: the value is about 40.83 of 100, which at
    // width 240 reaches 98.
    simple->setDoubleValue(100.0 * 98 / 240);
    add(QStringLiteral("Simple, searching 98 of 240 points"), simple);
    sheet.resize(264, sheet.sizeHint().height());
    // The sheet is laid out as if shown, but no window appears on the display.
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    sheet.show();
    saveWidgetShots(&sheet, QStringLiteral("search-field"));
    // What the sheet shows, against the idle field: a searching field is tinted from its left
    // end as far as its progress reaches and looks idle beyond it, with the stop button in its
    // right cap; the pressed stop button differs from the unpressed one.
    const QImage plain = renderWidget(idle, 1);
    // Counts the pixels of one row, from the first bound up to but not including the second, whose
    // colour differs from the idle field.
    const auto differing = [&](const QImage &image, int from, int to, int row) {
        int n = 0;
        for (int x = from; x < to; ++x)
            n += image.pixel(x, row) != plain.pixel(x, row);
        return n;
    };
    const int row = 1; // along the top of the capsule, clear of the text
    struct Band
    {
        CCSearchField *field;
        int reach; // the progress in pixels
    } bands[] = {{collection, 108}, {internet, 192}, {simple, 98}};
    for (const Band &b : bands) {
        const QImage image = renderWidget(b.field, 1);
        // The whole range must be tinted: for a reach of 108 it runs from 30 to 104, which is 74
        // pixels or 108 - 34. Starting at 30 keeps clear of the left cap, and four pixels on
        // either side of the progress edge are left out.
        EXPECT_EQ(differing(image, 30, b.reach - 4, row), b.reach - 34) << b.reach;
        // 216 is where the right cap starts, 240 - 24; the stop button there differs from the idle
        // field, so it is checked separately.
        EXPECT_EQ(differing(image, b.reach + 4, 216, row), 0) << b.reach;
        EXPECT_GT(differing(image, 216, 240, 10), 0) << "stop button " << b.reach;
    }
    const QImage pressed = renderWidget(internet, 1);
    // The same widget is rendered before and after this one change, so the pressed state is the
    // sole difference, and the two checks below confine it to the right cap.
    internet->searchCell()->setClearButtonPressed(false);
    const QImage unpressed = renderWidget(internet, 1);
    EXPECT_NE(pressed.copy(216, 0, 24, 21), unpressed.copy(216, 0, 24, 21));
    EXPECT_EQ(pressed.copy(0, 0, 216, 21), unpressed.copy(0, 0, 216, 21));
}
