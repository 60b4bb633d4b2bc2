/*
 * Checks the smaller views and cells that panels are built from: table corner and header, split
 * view, minimum-size view, item cells, frame arithmetic, and the scroll and link text views.
 * Painting is tested by rendering into an image and reading single pixels, behaviour by sending
 * clicks and keys, and geometry by comparing rectangles. The closing test assembles a table with
 * header and corner, saves its picture and then checks that the parts line up in it.
 */
#include "widgets/CCImageCell.h"
#include "widgets/CCMinSizeView.h"
#include "widgets/CCScrollViewWithText.h"
#include "widgets/CCSplitViewWithDivider.h"
#include "widgets/CCTableCornerView.h"
#include "widgets/CCTableHeaderView.h"
#include "widgets/CCTableView.h"
#include "widgets/CCTextImageCell.h"
#include "widgets/CCViewFrameHelpers.h"
#include "widgets/CLinkTextView.h"

#include "WidgetShots.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QPointer>
#include <QTest>
#include <QTextDocument>

TEST(CCTableCornerView, PaintsSeventeenRowsFromTheTop)
{
    CCTableCornerView corner;
    // The height limits are lifted first, since resize() is held to them and the test needs 24
    // rows, more than the 17 that get painted.
    corner.setMinimumHeight(0);
    corner.setMaximumHeight(QWIDGETSIZE_MAX);
    corner.resize(8, 24);
    QImage image(8, 24, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // Rendering without DrawWindowBackground leaves pixels the widget does not paint as they were,
    // so red marks an untouched row.
    corner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ(qGray(image.pixel(3, k)), CCTableCornerView::rowGrey(k)) << k;
    EXPECT_EQ(image.pixelColor(3, 8), QColor(224, 224, 224));
    EXPECT_EQ(image.pixelColor(3, 16), QColor(179, 179, 179));
    // Nothing below row 16.
    EXPECT_EQ(image.pixelColor(3, 20), QColor(Qt::red));
}

TEST(CCTableHeaderView, MarksTheLastClickedColumn)
{
    QStandardItemModel model(3, 3);
    CCTableView table;
    table.setModel(&model);
    auto *header = new CCTableHeaderView;
    table.setHorizontalHeader(header);
    table.verticalHeader()->hide();
    table.resize(330, 120);
    // With columns of 100, column 1 covers x 100 to 199. So 150 is in its middle, 199 is its last
    // pixel with the separator colour, and 50 lies in column 0.
    for (int c = 0; c < 3; ++c)
        table.setColumnWidth(c, 100);
    table.setAttribute(Qt::WA_DontShowOnScreen);
    table.show();
    // Renders the header afresh on each call, so the result reflects the column marked just
    // before.
    auto topLine = [&](int x) {
        QImage image(header->size(), QImage::Format_ARGB32);
        header->render(&image);
        return image.pixelColor(x, 0);
    };
    // -1 marks no column, which gives the plain colours to compare with.
    header->setLastClickedColumn(-1);
    EXPECT_EQ(topLine(150), QColor(Qt::white));
    EXPECT_EQ(topLine(199), QColor(179, 179, 179));
    header->setLastClickedColumn(1);
    EXPECT_EQ(topLine(150), QColor(191, 213, 234));
    EXPECT_EQ(topLine(199), QColor(143, 160, 203));
    EXPECT_EQ(topLine(50), QColor(Qt::white));
}

TEST(CCSplitViewWithDivider, ThicknessIsTheOwnersChoice)
{
    CCSplitViewWithDivider plain;
    EXPECT_EQ(plain.dividerThickness(), 0);
    // The handle width has to follow the thickness, because QSplitter lays out its handles by
    // handleWidth().
    EXPECT_EQ(plain.handleWidth(), 0);
    CCDSplitViewWithDivider product;
    product.setDividerWidth(5);
    EXPECT_EQ(product.dividerThickness(), 5);
    EXPECT_EQ(product.handleWidth(), 5);
}

TEST(CCMinSizeView, KeepsItsMinimumAndCentresItsBoxes)
{
    // A request of 60x40 is raised to 80x50. The boxes are 20 narrower and 10 lower than the view
    // within limits: 200x100 gives 180x90, but 80x50 gives 120x50 and 400x300 gives 250x200. They
    // are centred by half the difference, so (80 - 120) / 2 = -20 and a box wider than the view
    // sticks out on both sides.
    struct Case {
        QSize asked, size, box;
        int boxX;
    };
    for (const Case &c : {Case{{60, 40}, {80, 50}, {120, 50}, -20}, Case{{400, 300}, {400, 300}, {250, 200}, 75},
                          Case{{200, 100}, {200, 100}, {180, 90}, 10}}) {
        CCMinSizeView view;
        QWidget controls(&view), popups(&view);
        // A y other than zero shows that centring changes x and leaves y alone.
        controls.move(0, 7);
        view.setConrolsBox(&controls);
        view.setPopupsBox(&popups);
        view.setFrameSize(c.asked);
        EXPECT_EQ(view.size(), c.size);
        EXPECT_EQ(controls.size(), c.box);
        EXPECT_EQ(controls.pos(), QPoint(c.boxX, 7));
        EXPECT_EQ(popups.x(), c.boxX);
    }
}

TEST(CCTableView, TabEndsEditingAndStaysOnTheCell)
{
    QStandardItemModel model(3, 3);
    CCTableView table;
    table.setModel(&model);
    table.resize(300, 200);
    table.show();
    // Keyboard focus needs an active window; without it the editor's keys and the hasFocus() check
    // at the end would not be reliable.
    QApplication::setActiveWindow(&table);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    const QModelIndex cell = model.index(1, 1);
    table.setCurrentIndex(cell);
    table.edit(cell);
    // QPointer becomes null when the editor is deleted, so the test can ask about it later without
    // touching a dead object.
    QPointer<QLineEdit> editor = table.findChild<QLineEdit *>();
    ASSERT_FALSE(editor.isNull());
    QTest::keyClicks(editor, QStringLiteral("42"));
    QTest::keyClick(editor, Qt::Key_Tab);
    lumora::test::drainEvents();
    // Item views dispose of editors with deleteLater(). Such deletions wait for an event loop, so
    // they are delivered here by hand before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No editor left open, not even on the next cell.
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(table.findChild<QLineEdit *>(), nullptr);
    // A stock item view would answer Tab by moving on to the next cell. Here the value is
    // committed and the current cell stays the same.
    EXPECT_EQ(table.currentIndex(), cell);
    EXPECT_EQ(model.data(cell).toString(), QStringLiteral("42"));
    EXPECT_TRUE(table.hasFocus());
}

TEST(CCTextImageCell, DrawsNothingWithoutAnImage)
{
    QStandardItemModel model;
    auto *captionOnly = new QStandardItem(QStringLiteral("Holidays"));
    auto *both = new QStandardItem(QStringLiteral("Holidays"));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    both->setData(icon, Qt::DecorationRole);
    model.appendRow(captionOnly);
    model.appendRow(both);
    CCTextImageCell cell;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 160, 18);
    auto draw = [&](int row) {
        QImage image(160, 18, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        cell.paint(&painter, option, model.index(row, 0));
        return image;
    };
    QImage blank(160, 18, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    // The caption is left out as well, so a row without a picture is as white as an untouched
    // image.
    EXPECT_EQ(draw(0), blank);
    const QImage drawn = draw(1);
    EXPECT_EQ(drawn.pixelColor(6, 2), QColor(Qt::blue)); // icon at (5, 1)
    EXPECT_NE(drawn, blank);
}

TEST(CCImageCell, OnlyACellWithAPictureCanBeChosen)
{
    // The parent is declared before its cells, so the cells are destroyed first and the parent
    // does not try to delete objects that live on the stack.
    QWidget matrix;
    QButtonGroup group;
    CCImageCell empty(&matrix), first(&matrix), second(&matrix);
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    first.setImage(picture);
    second.setImage(picture);
    for (CCImageCell *c : {&empty, &first, &second}) {
        c->resize(64, 64);
        group.addButton(c);
    }
    empty.click();
    EXPECT_FALSE(empty.isChecked());
    first.click();
    EXPECT_TRUE(first.isChecked());
    // Clicking the chosen cell again must not clear it; the choice moves when another cell with a
    // picture is clicked.
    first.click();
    EXPECT_TRUE(first.isChecked());
    second.click();
    EXPECT_TRUE(second.isChecked());
    EXPECT_FALSE(first.isChecked());
}

TEST(CCViewFrameHelpers, CornersAndDeltas)
{
    // Corner 0 moves the min-x and max-y edges: by (-5, 5) the frame grows to x -5, width 25 and
    // height 15. Corner 1 moved by 30 puts the min-x edge at 30, past 20, so the result spans 20
    // to 30. A number outside 0..3, such as 7, makes the deltas the new size, 3x4.
    struct Case {
        int corner;
        QPointF delta;
        QRectF want;
    };
    const QRectF frame(0, 0, 20, 10);
    // The min-x corner passing the max-x corner flips the rectangle instead of going negative.
    for (const Case &c : {Case{1, {30, 0}, {20, 0, 10, 10}}, Case{3, {5, 5}, {0, 0, 25, 15}}, Case{0, {-5, 5}, {-5, 0, 25, 15}},
                          Case{2, {0, -4}, {0, -4, 20, 14}}, Case{7, {3, 4}, {0, 0, 3, 4}}})
        EXPECT_EQ(CCFrameWithCornerMoved(frame, c.corner, c.delta.x(), c.delta.y()), c.want) << c.corner;

    // Corner 2 of the view onto corner 0 of the other: the view's max corner lands on the other's origin.
    EXPECT_EQ(CCFrameMovedByCorner(QRectF(5, 5, 10, 20), 2, QRectF(100, 50, 30, 30), 0), QRectF(90, 30, 10, 20));
    // An unknown view corner counts as no offset, so the view moves by the whole target point.
    // Corner 1 of the other frame is (100, 80), and 5 + 100 = 105, 5 + 80 = 85. Corners are
    // numbered differently here than in CCFrameWithCornerMoved: corner 0 is the origin in this
    // function, but min-x with max-y in that one.
    EXPECT_EQ(CCFrameMovedByCorner(QRectF(5, 5, 10, 20), 9, QRectF(100, 50, 30, 30), 1), QRectF(105, 85, 10, 20));

    QWidget parent;
    QWidget view(&parent);
    view.setGeometry(10, 10, 40, 30);
    moveFrameBy(&view, 5, -5);
    EXPECT_EQ(view.geometry(), QRect(15, 5, 40, 30));
    resizeFrameBy(&view, 10, 20);
    EXPECT_EQ(view.geometry(), QRect(15, 5, 50, 50));
    // The left edge goes from 15 to 75 and passes the right edge at 65, so the view ends up
    // spanning 65 to 75 with a width of 10.
    moveFrameCorner(&view, 1, 60, 0);
    EXPECT_EQ(view.geometry(), QRect(65, 5, 10, 50));
}

TEST(PanelViews, PlaceholderAndLinkArea)
{
    CCScrollViewWithText scroll;
    ASSERT_NE(scroll.emptyString(), nullptr);
    EXPECT_TRUE(scroll.emptyString()->toPlainText().contains(QStringLiteral("No Pictures")));
    EXPECT_TRUE(scroll.drawsEmptyString());
    scroll.resize(300, 200);
    scroll.setAttribute(Qt::WA_DontShowOnScreen);
    scroll.show();
    const QRectF where = scroll.emptyStringRect();
    // The position is measured from the viewport, whose height can differ from that of the scroll
    // view by frame and scroll bars.
    EXPECT_DOUBLE_EQ(where.y(), scroll.viewport()->height() * 0.5 - 10);
    saveWidgetShots(&scroll, QStringLiteral("empty-scroll-view"));

    CLinkTextView link;
    link.setPlainText(QStringLiteral("Visit the help pages"));
    link.resize(400, 80);
    link.setAttribute(Qt::WA_DontShowOnScreen);
    link.show();
    const QRectF area = link.linkRect();
    EXPECT_GT(area.width(), 50);
    // The link area must hug the text, not span the full width of 400.
    EXPECT_LT(area.width(), 400);
    EXPECT_GT(area.height(), 5);
}

TEST(CCTableCornerView, Screenshots)
{
    QWidget sheet;
    auto *row = new QHBoxLayout(&sheet);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(16);
    auto *corner = new CCTableCornerView;
    corner->setFixedSize(40, 17);
    row->addWidget(corner, 0, Qt::AlignTop);

    QStandardItemModel model(6, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Track"), QStringLiteral("Title"), QStringLiteral("Time")});
    const char *titles[] = {"Opening", "Harbour Lights", "Interlude", "Northern Road", "Tidewater", "Closing"};
    for (int r = 0; r < 6; ++r) {
        model.setItem(r, 0, new QStandardItem(QString::number(r + 1)));
        model.setItem(r, 1, new QStandardItem(QString::fromLatin1(titles[r])));
        // The times run from 3:10 to 8:45, so the seconds keep two digits and stay below 60 for
        // these six rows.
        model.setItem(r, 2, new QStandardItem(QStringLiteral("%1:%2").arg(3 + r).arg(10 + 7 * r)));
    }
    auto *table = new CCTableView;
    table->setModel(&model);
    auto *header = new CCTableHeaderView;
    table->setHorizontalHeader(header);
    // The header gets the same 17 rows as the corner, so their grey shades can continue side by
    // side.
    header->setFixedHeight(17);
    header->setLastClickedColumn(1);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(19);
    CCTableCornerView::install(table);
    table->setColumnWidth(0, 50);
    table->setColumnWidth(1, 130);
    table->setColumnWidth(2, 60);
    table->setFixedSize(262, 140);
    row->addWidget(table);
    sheet.resize(sheet.sizeHint());
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    sheet.show();
    saveWidgetShots(&sheet, QStringLiteral("corner-view"));

    // What the sheet shows: the corner alone and the one installed at the top of the table's
    // scroll bar, beside the header, both in the header's grey rows from top to bottom.
    CCTableCornerView *installed = nullptr;
    // The installed corner is looked up among the table's children because the test does not get a
    // pointer to it from install().
    for (CCTableCornerView *c : table->findChildren<CCTableCornerView *>())
        installed = c;
    ASSERT_NE(installed, nullptr);
    // Bar and corner are both mapped into the sheet, which makes their positions comparable and
    // also usable as pixel positions in the shot.
    const QPoint bar = table->verticalScrollBar()->mapTo(&sheet, QPoint(0, 0));
    const QPoint at = installed->mapTo(&sheet, QPoint(0, 0));
    EXPECT_EQ(at.x(), bar.x());
    EXPECT_EQ(at.y() + installed->height(), bar.y()) << "the scroll bar starts below the corner";
    EXPECT_EQ(installed->height(), 17);
    // At scale 1 one image pixel is one widget unit, so the mapped points can be used directly.
    const QImage shot = renderWidget(&sheet, 1);
    // Each row is sampled 2 in from the left and 2 short of the installed corner's width. That
    // width serves for both corners, so the lone one must be at least as wide.
    for (const QPoint origin : {corner->mapTo(&sheet, QPoint(0, 0)), at}) {
        for (int k = 0; k < 17; ++k) {
            const int g = CCTableCornerView::rowGrey(k);
            EXPECT_EQ(shot.pixelColor(origin + QPoint(2, k)), QColor(g, g, g)) << k;
            EXPECT_EQ(shot.pixelColor(origin + QPoint(installed->width() - 2, k)), QColor(g, g, g)) << k;
        }
    }
}
