#include "widgets/CCDSplitView.h"

#include "tests/common/TestSupport.h"
#include "WidgetShots.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QSettings>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using Dims = std::vector<double>;

// A shown split view with panes of the given dimensions and 5-point dividers.
std::unique_ptr<CCDSplitView> makeShownSplit(const Dims &dims, bool horizontal = false)
{
    const double t = 5;
    double length = t * (double(dims.size()) - 1);
    for (double d : dims)
        length += d;
    const QRectF frame = horizontal ? QRectF(0, 0, 120, length) : QRectF(0, 0, length, 120);
    auto split = std::make_unique<CCDSplitView>(frame);
    split->setVertical(!horizontal);
    QImage image(horizontal ? 20 : 5, horizontal ? 5 : 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkGray);
    split->setDivider(image);
    for (double d : dims)
        split->addSubview(new CCDSplitSubview(horizontal ? QRectF(0, 0, 120, d) : QRectF(0, 0, d, 120)));
    split->adjustSubviews();
    split->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(split.get()));
    return split;
}

Dims dims(const CCDSplitView &split)
{
    Dims out;
    for (CCDSplitSubview *s : split.allSubviews())
        out.push_back(s->isCollapsed() ? 0 : (split.isVertical() ? s->frame().width() : s->frame().height()));
    return out;
}

void drag(QWidget *w, QPoint from, const std::vector<QPoint> &path)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    for (const QPoint &p : path)
        QTest::mouseMove(w, p);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, path.empty() ? from : path.back());
}

// A drag that starts on `target` with the mouse following split view points, as a real
// mouse does while the target moves with the panes.
void dragOn(QWidget *target, QWidget *split, QPoint from, QPoint to)
{
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(split, from));
    QTest::mouseMove(target, target->mapFrom(split, to));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(split, to));
}

} // namespace

TEST(CCDSplitViewDragging, DividerDragsResizeCollapseAndReopen)
{
    QSettings settings;
    settings.clear();
    auto split = makeShownSplit({150, 445});
    split->setAutosaveName(QStringLiteral("Main"), false);
    split->restoreState(true);
    CCDSplitSubview *left = split->subviewAtPosition(0);
    left->setMinDimension(100, 0);
    left->setCanCollapse(true);

    // 104 points to the left: the pane stops at its minimum.
    QTest::mousePress(split.get(), Qt::LeftButton, Qt::NoModifier, QPoint(152, 60));
    QTest::mouseMove(split.get(), QPoint(48, 60));
    EXPECT_EQ(dims(*split), (Dims{100, 495}));
    EXPECT_TRUE(split->isDragging());
    // 106 points from the press: below 45 % of the minimum, it collapses.
    QTest::mouseMove(split.get(), QPoint(46, 60));
    EXPECT_EQ(dims(*split), (Dims{0, 595}));
    QTest::mouseRelease(split.get(), Qt::LeftButton, Qt::NoModifier, QPoint(46, 60));
    EXPECT_FALSE(split->isDragging());
    // The state is written once, at the end of the drag.
    EXPECT_EQ(settings.value(QStringLiteral("CCDSplitView V Main")).toString(), QStringLiteral("2 -100 595"));

    // Reopening: 55 points away nothing happens, 56 opens it at its minimum.
    QTest::mousePress(split.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 60));
    QTest::mouseMove(split.get(), QPoint(57, 60));
    EXPECT_TRUE(left->isCollapsed());
    QTest::mouseMove(split.get(), QPoint(58, 60));
    EXPECT_EQ(dims(*split), (Dims{100, 495}));
    QTest::mouseRelease(split.get(), Qt::LeftButton, Qt::NoModifier, QPoint(58, 60));

    // Hovering a divider shows the resize cursor.
    QTest::mouseMove(split.get(), QPoint(102, 30));
    EXPECT_EQ(split->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(split->subviewAtPosition(1)->cursor().shape(), Qt::ArrowCursor);

    // A plain resize follows the mouse.
    drag(split.get(), QPoint(102, 60), {QPoint(130, 60), QPoint(152, 60)});
    EXPECT_EQ(dims(*split), (Dims{150, 445}));
    EXPECT_EQ(settings.value(QStringLiteral("CCDSplitView V Main")).toString(), QStringLiteral("2 150 445"));
}

TEST(CCDSplitViewDragging, NeighbourAtItsMinimumPassesTheShrinkOn)
{
    auto split = makeShownSplit({100, 100, 100});
    // A pane added to a shown split view is shown too.
    CCDSplitSubview *extra = split->addSubview(new QWidget);
    EXPECT_TRUE(extra->isVisible());
    delete extra;
    split->adjustSubviews();
    split->subviewAtPosition(1)->setMinDimension(100, 0);
    // Divider 1 (205..210) dragged 40 to the left: the middle pane is at its minimum, so the
    // first pane gives the room.
    drag(split.get(), QPoint(207, 60), {QPoint(167, 60)});
    EXPECT_EQ(dims(*split), (Dims{60, 100, 140}));

    // With no pane able to shrink, the divider stops.
    split->subviewAtPosition(0)->setMinDimension(60, 0);
    drag(split.get(), QPoint(167, 60), {QPoint(120, 60)});
    EXPECT_EQ(dims(*split), (Dims{60, 100, 140}));
}

TEST(CCDSplitViewDragging, DoubleClicksCollapseTheSmallerAndReopen)
{
    auto split = makeShownSplit({100, 495});
    for (CCDSplitSubview *s : split->allSubviews())
        s->setCanCollapse(true);
    QTest::mouseDClick(split.get(), Qt::LeftButton, Qt::NoModifier, QPoint(102, 60));
    EXPECT_EQ(dims(*split), (Dims{0, 595}));

    // Reopens at its remembered dimension; the neighbour gives it.
    QTest::mouseDClick(split.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 60));
    EXPECT_EQ(dims(*split), (Dims{100, 495}));

    // Equal panes: the trailing one collapses.
    auto equal = makeShownSplit({200, 200});
    for (CCDSplitSubview *s : equal->allSubviews())
        s->setCanCollapse(true);
    QTest::mouseDClick(equal.get(), Qt::LeftButton, Qt::NoModifier, QPoint(202, 60));
    EXPECT_EQ(dims(*equal), (Dims{400, 0}));
}

namespace {

// The first 20 points of the second pane drag divider 0; double clicks are ignored.
class HandleDelegate : public CCDSplitViewDelegate
{
public:
    bool answers(Operation op) const override
    {
        return op == DividerForPoint || op == ShouldHandleEvent || op == ShouldResizeWindow;
    }
    unsigned dividerForPoint(CCDSplitView *split, const QPointF &p, CCDSplitSubview *subview) override
    {
        return (subview == split->subviewAtPosition(1) && p.x() < subview->frame().x() + 20) ? 0 : CCDNotFound;
    }
    bool shouldHandleEvent(CCDSplitView *, QMouseEvent *event, unsigned, CCDSplitSubview *, CCDSplitSubview *) override
    {
        return event->type() != QEvent::MouseButtonDblClick;
    }
    bool shouldResizeWindow(CCDSplitView *, unsigned, CCDSplitSubview *, CCDSplitSubview *, bool) override { return resize; }
    bool resize = false;
};

} // namespace

TEST(CCDSplitViewDragging, HandleInsideAPaneDragsTheDividerAndRecordsThePanel)
{
    QSettings settings;
    settings.clear();
    HandleDelegate delegate;
    auto split = makeShownSplit({150, 445});
    split->setDelegate(&delegate);
    CCDSplitSubview *left = split->subviewAtPosition(0);
    left->setMinDimension(100, 0);
    left->setCanCollapse(true);
    auto *content = new QWidget;
    content->resize(445, 120);
    CCDSplitSubview *right = split->subviewAtPosition(1);
    right->setFollowingContent(content);

    // A press on the handle (inside the content of the second pane) drags divider 0.
    dragOn(content, split.get(), QPoint(160, 60), QPoint(125, 60));
    EXPECT_EQ(dims(*split), (Dims{115, 480}));
    EXPECT_TRUE(settings.value(QStringLiteral("FTShowClipartPanel")).toBool());
    EXPECT_EQ(right->actDivider(), CCDNotFound);

    dragOn(content, split.get(), QPoint(120, 60), QPoint(10, 60));
    EXPECT_TRUE(left->isCollapsed());
    EXPECT_FALSE(settings.value(QStringLiteral("FTShowClipartPanel")).toBool());

    // Further into the pane the press belongs to the content.
    dragOn(content, split.get(), QPoint(100, 60), QPoint(300, 60));
    EXPECT_TRUE(left->isCollapsed());

    // The delegate ignores double clicks on the divider.
    QTest::mouseDClick(split.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 60));
    EXPECT_TRUE(left->isCollapsed());
}

TEST(CCDSplitViewDragging, DragResizesTheWindowWhenTheDelegateAsks)
{
    HandleDelegate delegate;
    delegate.resize = true;
    auto split = makeShownSplit({100, 100}, true);
    split->setDelegate(&delegate);
    const int before = split->height();
    drag(split.get(), QPoint(60, 102), {QPoint(60, 132)});
    EXPECT_EQ(dims(*split), (Dims{130, 100}));
    EXPECT_EQ(split->frame().height(), before + 30);
}

TEST(CCDSplitViewDragging, CrossingPointMovesBothDividers)
{
    // A vertical split whose second pane is a horizontal split of two panes.
    auto outer = makeShownSplit({100, 200});
    auto *nested = new CCDSplitView(QRectF(0, 0, 200, 120), 2);
    delete outer->subviewAtPosition(1);
    outer->addSubview(nested);
    outer->adjustSubviews();
    nested->adjustSubviews();
    ASSERT_TRUE(nested->isHorizontal());
    ASSERT_EQ(nested->dividers().size(), 1);
    const QRectF inner = nested->dividerRect(0, outer.get());
    ASSERT_GT(inner.height(), 0);
    const int y = int(inner.center().y());
    // The outer divider lies at 100..105; the crossing point is where the inner one meets it.
    bool crossing = false;
    for (const auto &r : outer->cursorRects())
        crossing = crossing || (r.slot == 2 && r.rect.contains(QPointF(102, y)));
    EXPECT_TRUE(crossing);
    const double innerBefore = nested->dividerOrigin(0);
    drag(outer.get(), QPoint(102, y), {QPoint(132, y + 20)});
    EXPECT_EQ(outer->subviewAtPosition(0)->frame().width(), 130);
    EXPECT_EQ(nested->dividerOrigin(0), innerBefore + 20);
}

TEST(CCDSplitViewDragging, InsideAScrollViewOnlyTheLeadingPaneChanges)
{
    QScrollArea area;
    area.resize(400, 200);
    auto *split = new CCDSplitView(QRectF(0, 0, 305, 120));
    split->setDivider(CCDSplitView::standardDivider());
    split->addSubview(new CCDSplitSubview(QRectF(0, 0, 100, 120)));
    split->addSubview(new CCDSplitSubview(QRectF(0, 0, 200, 120)));
    area.setWidget(split);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    ASSERT_TRUE(split->isInScrollView());
    split->adjustSubviews();
    const double t = split->dividerThickness();
    EXPECT_EQ(t, 6);
    drag(split, QPoint(102, 60), {QPoint(152, 60)});
    EXPECT_EQ(dims(*split), (Dims{150, 200}));
    // The split view grows to hold its panes and dividers.
    EXPECT_EQ(split->frame().width(), 150 + t + 200);
}

TEST(CCDSplitViewDragging, Screenshot)
{
    // A vertical split: a side panel and a coupled horizontal split of two panes.
    CCDSplitView split(QRectF(0, 0, 360, 180));
    split.setDivider(CCDSplitView::standardDivider());
    split.setBackground(QColor(214, 221, 229));
    auto pane = [](const QColor &colour, double w, double h) {
        auto *content = new QWidget;
        content->setAutoFillBackground(true);
        QPalette p = content->palette();
        p.setColor(QPalette::Window, colour);
        content->setPalette(p);
        content->resize(int(w), int(h));
        return content;
    };
    split.addSubview(pane(QColor(246, 247, 249), 110, 180));
    auto *nested = new CCDSplitView(QRectF(0, 0, 244, 180));
    nested->addSubview(pane(Qt::white, 244, 120));
    nested->addSubview(pane(QColor(250, 250, 246), 244, 54));
    split.addSubview(nested);
    split.setAttribute(Qt::WA_DontShowOnScreen);
    split.show();
    split.adjustSubviews();
    ASSERT_TRUE(nested->isHorizontal());
    EXPECT_EQ(nested->dividerThickness(), 6);
    saveWidgetShots(&split, QStringLiteral("split-view"));
}
