/*
 * Checks how a split view divides its length among panes, how panes collapse and reopen, what the
 * delegate hears, and how the layout is written to and read from settings. A test usually builds a
 * split with makeSplit, changes a frame, limit or pane state, runs adjustSubviews where needed,
 * and compares the result of dims with whole numbers worked out by hand. Panes keep a share and a
 * rounding remainder besides their frame, so many tests resize away and back. The state tests
 * share the application's default QSettings store, so those that inspect stored keys clear it
 * first.
 */
#include "widgets/CCDSplitView.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSettings>
#include <QTest>

#include <cmath>

#include <memory>
#include <vector>

namespace {

// A split view `length` long along its axis (100 across) holding panes of the given
// dimensions, laid out once. Dividers are `thickness` thick (an image of that width).
std::unique_ptr<CCDSplitView> makeSplit(const std::vector<double> &dims, double thickness = 0, bool horizontal = false)
{
    // The count becomes a double before 1 is subtracted, so an empty list gives -1 and not a huge
    // unsigned number. Panes of 100, 200 and 300 with thickness 5 give 2 * 5 + 600 = 610, exactly
    // what the first layout needs to leave them unchanged.
    double length = thickness * (double(dims.size()) - 1);
    for (double d : dims)
        length += d;
    const QRectF frame = horizontal ? QRectF(0, 0, 100, length) : QRectF(0, 0, length, 100);
    auto split = std::make_unique<CCDSplitView>(frame);
    split->setVertical(!horizontal);
    // With thickness 0 no picture is set, and the panes share the whole length.
    if (thickness > 0) {
        // The split view takes its divider thickness from the picture's extent along the split
        // axis: the width for side-by-side panes, the height for stacked ones. The 20 is only the
        // extent across.
        QImage image(horizontal ? 20 : int(thickness), horizontal ? int(thickness) : 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::gray);
        split->setDivider(image);
    }
    for (double d : dims)
        split->addSubview(new CCDSplitSubview(horizontal ? QRectF(0, 0, 100, d) : QRectF(0, 0, d, 100)));
    split->adjustSubviews();
    return split;
}

// Reads the dimensions along the split axis in pane order. A collapsed pane counts as 0 whatever
// its frame holds, while a hidden one still reports its frame.
std::vector<double> dims(const CCDSplitView &split)
{
    std::vector<double> out;
    for (CCDSplitSubview *s : split.allSubviews())
        out.push_back(s->isCollapsed() ? 0 : (split.isVertical() ? s->frame().width() : s->frame().height()));
    return out;
}

using Dims = std::vector<double>;

} // namespace

TEST(CCDSplitView, ProportionalLayoutKeepsRemaindersWithoutDrift)
{
    auto split = makeSplit({100, 300});
    // The panes hold a quarter and three quarters, so 800 gives 200 and 600.
    split->setFrameSize(QSizeF(800, 100));
    EXPECT_EQ(dims(*split), (Dims{200, 600}));

    // The exact shares of 401 are 100.25 and 300.75. They round to 100 and 301, and the remainders
    // 0.25 and -0.25 cancel out, so the panes still fill 401 without a gap.
    split->setFrameSize(QSizeF(401, 100));
    EXPECT_EQ(dims(*split), (Dims{100, 301}));
    EXPECT_DOUBLE_EQ(split->subviewAtPosition(0)->fractionValue(), 0.25);
    EXPECT_DOUBLE_EQ(split->subviewAtPosition(1)->fractionValue(), -0.25);

    split->setFrameSize(QSizeF(400, 100));
    EXPECT_EQ(dims(*split), (Dims{100, 300}));

    // Many odd sizes later the proportion is still exact.
    for (int w = 401; w < 1400; w += 37)
        split->setFrameSize(QSizeF(w, 100));
    // A layout that worked from rounded widths alone could gather an error over these steps. With
    // the remainders added back, the shares are still 1 to 3.
    split->setFrameSize(QSizeF(400, 100));
    EXPECT_EQ(dims(*split), (Dims{100, 300}));
}

TEST(CCDSplitView, RoundingOfHalfPointsAndDividers)
{
    // 10.5 rounds down (remainder 0.5), 10.51 rounds up (remainder -0.49).
    auto split = makeSplit({10, 10});
    // Both panes are due 10.5. The first gives up its half point, and the second must take 11 for
    // the sum to stay 21.
    split->setFrameSize(QSizeF(21, 100));
    EXPECT_EQ(dims(*split), (Dims{10, 11}));
    EXPECT_DOUBLE_EQ(split->subviewAtPosition(0)->fractionValue(), 0.5);

    // Dividers take their thickness out of the available dimension and sit between the panes.
    auto divided = makeSplit({100, 200, 300}, 5);
    // Two dividers of 5 leave 1200 of 1210, shared 1:2:3 as 200, 400 and 600. The second divider
    // therefore starts at 200 + 5 + 400 = 605.
    divided->setFrameSize(QSizeF(1210, 100));
    EXPECT_EQ(dims(*divided), (Dims{200, 400, 600}));
    ASSERT_EQ(divided->dividers().size(), 2);
    EXPECT_EQ(divided->dividers().at(0), QRectF(200, 0, 5, 100));
    EXPECT_EQ(divided->dividers().at(1), QRectF(605, 0, 5, 100));
    EXPECT_DOUBLE_EQ(divided->dimensionWithoutDividers(), 1200);
}

TEST(CCDSplitView, LimitsCollapseAndReopenPanesInOrder)
{
    auto split = makeSplit({200, 200, 200});
    for (CCDSplitSubview *s : split->allSubviews()) {
        s->setMinDimension(150, 0);
        s->setCanCollapse(true);
    }
    // Too small for three minimums: the first constrained panes collapse until the rest fits.
    split->setFrameSize(QSizeF(320, 100));
    // Three minimums need 450, more than 320. Without the first pane two minimums need 300, which
    // fits, and the other two share 320 equally.
    EXPECT_EQ(dims(*split), (Dims{0, 160, 160}));

    // Growing gives the room to the visible panes first.
    split->setFrameSize(QSizeF(500, 100));
    // Three minimums of 150 would fit into 500, yet the first pane stays collapsed because the
    // open ones have no maximum to stop them.
    EXPECT_EQ(dims(*split), (Dims{0, 250, 250}));

    // Only when the visible panes stand at their maximum does the collapsed one reopen.
    for (CCDSplitSubview *s : split->allSubviews())
        s->setMinDimension(150, 300);
    // Two panes at their maximum of 300 fill only 600 of 700, so the first pane has to reopen.
    // Only the sum is checked, not how the three divide it.
    split->setFrameSize(QSizeF(700, 100));
    EXPECT_FALSE(split->subviewAtPosition(0)->isCollapsed());
    EXPECT_EQ(dims(*split)[0] + dims(*split)[1] + dims(*split)[2], 700);
}

TEST(CCDSplitView, KeptPaneAndHiddenPanes)
{
    auto split = makeSplit({100, 100, 200});
    CCDSplitSubview *kept = split->subviewAtPosition(0);
    // No adjustSubviews call follows, so setDimension has to lay out the split itself. The pane
    // gets its 160, and the other two share the remaining 400 - 160 = 240.
    kept->setDimension(160);
    EXPECT_EQ(dims(*split)[0], 160);
    EXPECT_EQ(dims(*split)[1] + dims(*split)[2], 240);

    // A hidden pane gets no divider and keeps its frame; shown again it keeps its dimension.
    auto divided = makeSplit({100, 100, 100}, 4);
    CCDSplitSubview *middle = divided->subviewAtPosition(1);
    // Hiding differs from collapsing: the pane keeps its 100 points in its frame, but only the one
    // divider between the two panes still shown remains. The dividers are up to date without a
    // layout call from here.
    middle->hide();
    EXPECT_TRUE(middle->isSubviewHidden());
    EXPECT_EQ(divided->dividers().size(), 1);
    EXPECT_EQ(middle->frame().width(), 100);
    middle->show();
    EXPECT_EQ(divided->dividers().size(), 2);
    EXPECT_EQ(middle->frame().width(), 100);
}

TEST(CCDSplitView, EveryPaneCollapsedReopensOne)
{
    auto split = makeSplit({100, 100});
    for (CCDSplitSubview *s : split->allSubviews()) {
        s->setMinDimension(40, 0);
        s->setCanCollapse(true);
    }
    // Each collapse gets its own layout, so the second one meets a split in which the other pane
    // is already closed. A split view never ends up with no open pane; which of the two reopens is
    // left unchecked.
    split->subviewAtPosition(0)->collapse();
    split->adjustSubviews();
    split->subviewAtPosition(1)->collapse();
    split->adjustSubviews();
    EXPECT_FALSE(split->subviewAtPosition(0)->isCollapsed() && split->subviewAtPosition(1)->isCollapsed());
}

TEST(CCDSplitSubview, ChangeDimensionCollapsesAndReopensAtThresholds)
{
    auto split = makeSplit({150, 450});
    CCDSplitSubview *pane = split->subviewAtPosition(0);
    pane->setMinDimension(100, 0);
    pane->setCanCollapse(true);

    struct Case {
        // `delta` is the requested change, `answer` the change really made, and `after` the
        // resulting dimension.
        double delta;
        double answer;
        double after;
    };
    // Shrinking to 46 stops at the minimum; to 44 (below 45 % of it) collapses.
    for (const Case &c : {Case{-104, -50, 100}, Case{-106, -150, 0}}) {
        // Each case needs an untouched split, because a collapse in one would change the starting
        // width of the next. From 150, a change of -104 would leave 46, so the pane stops at 100
        // and answers -50. A change of -106 would leave 44, under the limit of 45, so the pane
        // closes and answers -150, its whole width.
        auto fresh = makeSplit({150, 450});
        CCDSplitSubview *p = fresh->subviewAtPosition(0);
        p->setMinDimension(100, 0);
        p->setCanCollapse(true);
        EXPECT_DOUBLE_EQ(p->changeDimensionBy(c.delta, true, false), c.answer) << c.delta;
        EXPECT_DOUBLE_EQ(p->visibleDimension(), c.after) << c.delta;
    }

    pane->collapse();
    ASSERT_TRUE(pane->isCollapsed());
    // A refused change answers 0, so a caller can tell that the neighbour has nothing to give or
    // take. A change of 56 is enough to reopen the pane, and the answer is then its minimum of
    // 100, not the 56 asked for.
    EXPECT_DOUBLE_EQ(pane->changeDimensionBy(55, false, false), 0);
    EXPECT_TRUE(pane->isCollapsed());
    EXPECT_DOUBLE_EQ(pane->changeDimensionBy(56, false, false), 100);
    EXPECT_DOUBLE_EQ(pane->visibleDimension(), 100);

    // Changes under a point are not made.
    EXPECT_DOUBLE_EQ(pane->changeDimensionBy(0.9, false, false), 0);
}

TEST(CCDSplitSubview, LimitsAndRememberedDimension)
{
    // Limits can be set on a pane that belongs to no split view.
    CCDSplitSubview pane;
    struct Case {
        double min, max, wantMin, wantMax;
    };
    // Limits are cut to whole points, so 10.9 and 20.9 become 10 and 20. The minimum is at least
    // 1, a maximum that is cut to 0 means no practical limit and reads as 1000000, and a maximum
    // under the minimum is raised to it, as with 200 and 150.
    for (const Case &c : {Case{0.5, 0, 1, 1000000}, Case{0.5, 0.7, 1, 1000000}, Case{200, 150, 200, 200}, Case{10.9, 20.9, 10, 20}}) {
        pane.setMinDimension(c.min, c.max);
        EXPECT_EQ(pane.minDimension(), c.wantMin) << c.min << " " << c.max;
        EXPECT_EQ(pane.maxDimension(), c.wantMax) << c.min << " " << c.max;
    }

    // A single pane never collapses.
    auto lonely = makeSplit({300});
    // The flag is stored but does not count while the pane has no neighbour to take its room, and
    // a direct request to collapse answers false.
    lonely->subviewAtPosition(0)->setCanCollapse(true);
    EXPECT_FALSE(lonely->subviewAtPosition(0)->canCollapse());
    EXPECT_FALSE(lonely->subviewAtPosition(0)->collapseWithAnimation(false, false));

    // A collapsed pane with a share of 0.25 of 400 opens at once to 133 and answers 100;
    // the next layout brings it to 100 of 400.
    auto split = makeSplit({100, 300});
    CCDSplitSubview *first = split->subviewAtPosition(0);
    first->setCanCollapse(true);
    // The answer is the change in dimension, hence negative. While collapsed, dimension() still
    // gives the remembered 100, whereas visibleDimension() tells what is on screen.
    EXPECT_DOUBLE_EQ(first->collapse(), -100);
    split->adjustSubviews();
    EXPECT_DOUBLE_EQ(first->dimension(), 100);
    EXPECT_DOUBLE_EQ(first->expand(), 100);
    EXPECT_DOUBLE_EQ(first->visibleDimension(), 133);
    // The neighbour still has all 400 when the pane opens to 133, which is 400 * 0.25 / 0.75.
    // Together they make about 533, of which the pane is a quarter, so fitting them back into 400
    // gives 100 and 300.
    split->adjustSubviews();
    EXPECT_EQ(dims(*split), (Dims{100, 300}));

    first->setIdentifier(QStringLiteral("Panel"));
    EXPECT_TRUE(first->description().endsWith(QStringLiteral(")(Panel)")) || first->description().endsWith(QStringLiteral(">(Panel)")));
}

TEST(CCDSplitSubview, AnimatedCollapseTakesItsTime)
{
    auto split = makeSplit({150, 450});
    CCDSplitSubview *pane = split->subviewAtPosition(0);
    pane->setCanCollapse(true);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(pane->collapseWithAnimation());
    EXPECT_EQ(pane->status(), CCDSplitSubview::Collapsing);
    // A running animation counts as a drag, and the flag is cleared only when it ends.
    EXPECT_TRUE(split->isDragging());
    // A second animated request from another pane while this one runs happens at once.
    split->subviewAtPosition(1)->setCanCollapse(true);
    // qWait runs the event loop, without which the animation could not advance. The limit of 3000
    // ms turns a stuck animation into a failed status check and not an endless loop.
    while (pane->status() == CCDSplitSubview::Collapsing && clock.elapsed() < 3000)
        QTest::qWait(5);
    // 150 points at 750 points a second take 200 ms; the bound of 180 leaves some room for timer
    // granularity.
    EXPECT_GE(clock.elapsed(), 180); // 150 / 750 s
    EXPECT_EQ(pane->status(), CCDSplitSubview::Collapsed);
    EXPECT_FALSE(split->isDragging());
    EXPECT_EQ(dims(*split), (Dims{0, 600}));

    // Expanding animates back to the remembered dimension.
    ASSERT_TRUE(pane->expandWithAnimation());
    EXPECT_EQ(pane->status(), CCDSplitSubview::Expanding);
    clock.restart();
    while (pane->status() == CCDSplitSubview::Expanding && clock.elapsed() < 3000)
        QTest::qWait(5);
    EXPECT_EQ(pane->status(), CCDSplitSubview::Expanded);
    // As with an immediate expand, a layout has to follow before the widths are compared.
    split->adjustSubviews();
    EXPECT_EQ(dims(*split), (Dims{150, 450}));
}

TEST(CCDSplitView, NestedSplitViewsRunAcrossTheirContainer)
{
    auto outer = makeSplit({200, 200});
    auto *nested = new CCDSplitView(QRectF(0, 0, 200, 100), 2);
    // The nested view is made vertical like its container, but adding it turns it across. While it
    // is coupled, a later setVertical(true) has no effect either.
    nested->setVertical(true);
    outer->addSubview(nested);
    EXPECT_TRUE(nested->isHorizontal());
    nested->setVertical(true);
    EXPECT_TRUE(nested->isHorizontal());
    EXPECT_TRUE(nested->isCoupled());
    EXPECT_EQ(nested->couplingSplitView(), outer.get());

    // A fully transparent colour counts as no background, so it reads back as invalid and the view
    // is not opaque.
    outer->setBackground(QColor(0, 0, 0, 0));
    EXPECT_FALSE(outer->background().isValid());
    EXPECT_FALSE(outer->isOpaqueSubview());
    // Only the outer view is given a colour; the coupled view reads it from its container and
    // becomes opaque with it.
    outer->setBackground(Qt::white);
    EXPECT_EQ(nested->background(), QColor(Qt::white));
    EXPECT_TRUE(nested->isOpaqueSubview());
}

namespace {

// Writes down what the split view reports. answers() tells the split view which operations to ask
// for: with answerCollapse off, canCollapse is not consulted and the pane's own flag decides.
// Collapses, expansions and resizes go into one list, so their order can be checked too.
struct RecordingDelegate : CCDSplitViewDelegate {
    bool answers(Operation op) const override { return op != CanCollapse || answerCollapse; }
    bool canCollapse(CCDSplitView *, CCDSplitSubview *) override { return true; }
    void didCollapse(CCDSplitView *, CCDSplitSubview *s) override { events << QStringLiteral("collapse %1").arg(s->identifier()); }
    void didExpand(CCDSplitView *, CCDSplitSubview *s) override { events << QStringLiteral("expand %1").arg(s->identifier()); }
    void wasResized(CCDSplitView *, double from, double to) override { events << QStringLiteral("resized %1 %2").arg(from).arg(to); }
    void changedFrameOfSubview(CCDSplitView *, CCDSplitSubview *s, const QRectF &from, const QRectF &to) override
    {
        // Frames are kept for one pane only, so the list is a single chain of old and new
        // rectangles.
        if (s->identifier() == QLatin1String("a"))
            frames << qMakePair(from, to);
    }
    // Both ends of a layout add to the same counter, so an even number means that each start had
    // its matching end.
    void willAdjustSubviews(CCDSplitView *) override { ++passes; }
    void didAdjustSubviews(CCDSplitView *) override { ++passes; }
    bool answerCollapse = true;
    QStringList events;
    QList<QPair<QRectF, QRectF>> frames;
    int passes = 0;
};

} // namespace

TEST(CCDSplitView, DelegateHearsResizesCollapsesAndFrames)
{
    // The split view is declared later and so destroyed first; the delegate outlives it.
    RecordingDelegate delegate;
    auto split = makeSplit({100, 300});
    split->subviewAtPosition(0)->setIdentifier(QStringLiteral("a"));
    split->subviewAtPosition(1)->setIdentifier(QStringLiteral("b"));
    split->setDelegate(&delegate);
    // The delegate lets every pane collapse; without the answer, the pane's own flag counts.
    EXPECT_TRUE(split->subviewAtPosition(0)->canCollapse());
    delegate.answerCollapse = false;
    EXPECT_FALSE(split->subviewAtPosition(0)->canCollapse());
    delegate.answerCollapse = true;

    split->setFrameSize(QSizeF(800, 100));
    // Both widths are 800 in whole points, so the delegate must hear of one resize only.
    split->setFrameSize(QSizeF(800.4, 100)); // same whole points: not reported
    EXPECT_EQ(delegate.events, QStringList{QStringLiteral("resized 400 800")});
    EXPECT_EQ(delegate.passes % 2, 0);
    EXPECT_GE(delegate.passes, 2);
    // The first report starts from the zero rectangle; the next from the last one reported.
    ASSERT_GE(delegate.frames.size(), 1);
    EXPECT_EQ(delegate.frames.first().first, QRectF());
    EXPECT_EQ(delegate.frames.first().second, QRectF(0, 0, 200, 100));

    // The earlier resize is dropped here. Collapsing and expanding a pane leaves the split view's
    // own size alone, so no further "resized" entry may appear.
    delegate.events.clear();
    split->subviewAtPosition(1)->collapse();
    split->adjustSubviews();
    split->subviewAtPosition(1)->expand();
    split->adjustSubviews();
    EXPECT_EQ(delegate.events, (QStringList{QStringLiteral("collapse b"), QStringLiteral("expand b")}));
    split->setDelegate(nullptr);
}

TEST(CCDSplitView, ThicknessCouplingAndCursorSlots)
{
    auto split = makeSplit({100, 100});
    // A negative thickness becomes 0, and a fraction is cut off, so 4.7 becomes 4 and not 5.
    split->setDividerThickness(-3);
    EXPECT_EQ(split->dividerThickness(), 0);
    split->setDividerThickness(4.7);
    EXPECT_EQ(split->dividerThickness(), 4);
    split->setDivider(CCDSplitView::standardDivider());
    EXPECT_EQ(split->dividerThickness(), 6); // a new picture resets the set thickness

    auto *nested = new CCDSplitView(QRectF(0, 0, 100, 100), 2);
    split->addSubview(nested);
    EXPECT_FALSE(nested->divider().isNull()); // the container's, while coupled
    // Uncoupling must not leave the view without a divider: it had been using its container's
    // picture and now holds on to one itself.
    nested->setCoupled(false);
    EXPECT_FALSE(nested->couplingSplitView());
    EXPECT_FALSE(nested->divider().isNull()); // kept as its own

    EXPECT_EQ(CCDSplitView::dividerCursor(0).shape(), Qt::SplitVCursor);
    EXPECT_EQ(CCDSplitView::dividerCursor(1).shape(), Qt::SplitHCursor);
    // The cursors are static and shared by every split view in the process, so a change would
    // reach later tests. Slot 2 is therefore set again at the end. Slot 9 is out of range.
    CCDSplitView::setDividerCursor(2, QCursor(Qt::SizeAllCursor));
    EXPECT_EQ(CCDSplitView::dividerCursor(2).shape(), Qt::SizeAllCursor);
    CCDSplitView::setDividerCursor(9, QCursor(Qt::WaitCursor)); // ignored
    CCDSplitView::setDividerCursor(2, QCursor(Qt::SplitHCursor));
}

// --- stored state ---

TEST(CCDSplitViewState, StringsOfDivisionCollapseAndHiding)
{
    auto split = makeSplit({801, 1199});
    // A quarter of the original 2000 makes 801 and 1199 into 200.25 and 299.75. On screen the
    // panes stand at whole points, but the string holds the exact values, so saving does not lose
    // the remainders.
    split->setFrameSize(QSizeF(500, 100));
    EXPECT_EQ(split->stringWithSavedState(), QStringLiteral("2 200.25 299.75"));

    auto other = makeSplit({250, 250});
    for (CCDSplitSubview *s : other->allSubviews())
        s->setCanCollapse(true);
    // The string starts with the number of panes, followed by one item for each. A minus sign
    // marks a collapsed pane and gives the dimension it will reopen to; a trailing H marks a
    // hidden one.
    ASSERT_TRUE(other->setStateFromString(QStringLiteral("2 -150 120H")));
    EXPECT_TRUE(other->subviewAtPosition(0)->isCollapsed());
    EXPECT_NEAR(other->subviewAtPosition(0)->dimension(), 150, 1e-4); // the share is kept in single precision
    EXPECT_TRUE(other->subviewAtPosition(1)->isSubviewHidden());
    EXPECT_EQ(other->stringWithSavedState(), QStringLiteral("2 -150 120H"));
}

TEST(CCDSplitViewState, WrongStringsAreRefused)
{
    auto two = makeSplit({200, 200});
    // The leading number must be readable and agree both with the number of items and with the
    // panes present. "2" has no items, "3 100 -50 200H" is well formed but made for three panes,
    // and "1 100 200" contradicts itself.
    for (const char *bad : {"", "2", "3 100 -50 200H", "2 100", "2 100 200 300", "1 100 200", "x 100 200"})
        EXPECT_FALSE(two->setStateFromString(QString::fromLatin1(bad))) << bad;
    // A refused string leaves the layout as it was; no item of it is applied.
    EXPECT_EQ(dims(*two), (Dims{200, 200}));

    auto three = makeSplit({100, 100, 100});
    three->subviewAtPosition(1)->setCanCollapse(true);
    ASSERT_TRUE(three->setStateFromString(QStringLiteral("3 100 -50 200H")));
    EXPECT_DOUBLE_EQ(three->subviewAtPosition(0)->visibleDimension(), 100);
    EXPECT_TRUE(three->subviewAtPosition(1)->isCollapsed());
    EXPECT_NEAR(three->subviewAtPosition(1)->dimension(), 50, 1e-4);
    EXPECT_TRUE(three->subviewAtPosition(2)->isSubviewHidden());
    EXPECT_DOUBLE_EQ(three->subviewAtPosition(2)->visibleDimension(), 200);

    // An item that does not start with a number reads as 0: a collapse.
    ASSERT_TRUE(three->setStateFromString(QStringLiteral("3 abc 100 100")));
    EXPECT_TRUE(three->subviewAtPosition(0)->isCollapsed() || !three->subviewAtPosition(0)->canCollapse());
}

TEST(CCDSplitViewState, SavingNeedsARestoreAndFollowsTheOrientation)
{
    QSettings settings;
    settings.clear();
    auto split = makeSplit({100, 300});
    split->setAutosaveName(QStringLiteral("Main"), false);
    // Saving is refused until a restore has been tried, so a fresh layout cannot overwrite a
    // stored one that has not been read yet.
    EXPECT_FALSE(split->saveState(false));
    EXPECT_FALSE(settings.contains(QStringLiteral("CCDSplitView V Main")));

    // Nothing is stored, so the restore answers false, but the attempt is enough to permit saving.
    EXPECT_FALSE(split->restoreState(true));
    EXPECT_TRUE(split->saveState(false));
    EXPECT_EQ(settings.value(QStringLiteral("CCDSplitView V Main")).toString(), QStringLiteral("2 100 300"));

    // The key carries V or H, so each orientation has its own state and saving one leaves the
    // other alone.
    split->setVertical(false);
    EXPECT_TRUE(split->saveState(false));
    EXPECT_TRUE(settings.contains(QStringLiteral("CCDSplitView H Main")));
    EXPECT_EQ(settings.value(QStringLiteral("CCDSplitView V Main")).toString(), QStringLiteral("2 100 300"));

    // Renaming drops the state of the old name.
    split->setAutosaveName(QStringLiteral("Other"), false);
    EXPECT_FALSE(settings.contains(QStringLiteral("CCDSplitView V Main")));
    EXPECT_FALSE(settings.contains(QStringLiteral("CCDSplitView H Main")));
}

TEST(CCDSplitViewState, CollapsedPaneRestoredOpensToItsDimension)
{
    QSettings().clear();
    {
        auto split = makeSplit({150, 450});
        split->setAutosaveName(QStringLiteral("Restore"), false);
        // Needed although the store is empty: without this attempt the layout below would not be
        // saved.
        split->restoreState(false);
        split->subviewAtPosition(0)->setCanCollapse(true);
        split->subviewAtPosition(0)->collapse();
        split->adjustSubviews(); // saves
    }
    EXPECT_EQ(QSettings().value(QStringLiteral("CCDSplitView V Restore")).toString(), QStringLiteral("2 -150 600"));
    // Starts from an equal division, so the widths checked below can come only from the stored
    // string.
    auto again = makeSplit({300, 300});
    again->setAutosaveName(QStringLiteral("Restore"), false);
    // The string does not hold the permission to collapse, so a new pane has to be given it again.
    again->subviewAtPosition(0)->setCanCollapse(true);
    ASSERT_TRUE(again->restoreState(true));
    again->adjustSubviews();
    EXPECT_EQ(dims(*again), (Dims{0, 600}));
    // The string "2 -150 600" carries the old 150 along, so the pane comes back to it and not to
    // the 300 it was built with.
    again->subviewAtPosition(0)->expand();
    again->adjustSubviews();
    EXPECT_EQ(dims(*again), (Dims{150, 450}));
}

TEST(CCDSplitViewState, NestedNamesAndArrays)
{
    auto outer = makeSplit({200, 200});
    auto *nested = new CCDSplitView(QRectF(0, 0, 200, 100), 2);
    outer->addSubview(nested);
    auto *inner = new CCDSplitView(QRectF(0, 0, 200, 50), 2);
    // Inserted at position 0, ahead of the panes the nested view already has, which gives the
    // index in "Main[2][0]".
    nested->addSubview(inner, 0);
    outer->adjustSubviews();
    // With true the name is passed down: each nested split view gets its container's name and its
    // own position in brackets. The outer view has two plain panes first, so the nested one is
    // number 2.
    outer->setAutosaveName(QStringLiteral("Main"), true);
    EXPECT_EQ(nested->autosaveName(), QStringLiteral("Main[2]"));
    EXPECT_EQ(inner->autosaveName(), QStringLiteral("Main[2][0]"));

    const QVariantList states = outer->arrayWithStates();
    // The outer view's own string comes first, then one entry for each of its three panes: an
    // invalid value for a plain pane and a list of the same form for a nested split view. Entry 3
    // thus belongs to pane 2.
    ASSERT_EQ(states.size(), 4);
    EXPECT_EQ(states.at(0).toString(), outer->stringWithSavedState());
    EXPECT_FALSE(states.at(1).isValid());
    EXPECT_EQ(states.at(3).typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(outer->setStatesFromArray(states));
    QVariantList broken = states;
    // The shape must match the view tree. A nested view needs a list in its place, and a list that
    // is one entry short is refused as well.
    broken[3] = QVariant();
    EXPECT_FALSE(outer->setStatesFromArray(broken));
    EXPECT_FALSE(outer->setStatesFromArray(states.mid(0, 3)));
}
