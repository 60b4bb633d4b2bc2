// The view engine's selection bookkeeping, its notices and picking.

#include "ViewTestSupport.h"

#include "tests/common/TestSupport.h"
#include "model/FTModelNotifications.h"
#include "platform/NotificationCenter.h"
#include "model/CFTText.h"
#include "text/CDDText.h"

#include <QTextCursor>

using namespace viewtest;

namespace {

// The tests change the selection or the page through the view and compare its lists, its picks and
// the number of selection notices. Some notices go out during the call and others wait in the
// event queue, so reading the counter directly shows the first kind, while delivered() runs the
// queue, returns the total and sets it back to zero. A check therefore covers what happened since
// the last delivered(), and the order of the two readings matters.
class ViewSelection : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Events still queued from the set-up are run before the observer is added, so they can't
        // enter the count.
        lumora::test::drainEvents();
        NotificationCenter::defaultCenter()->addObserver(&observer, kFTSelectionOfObjectsChanged, nullptr,
                                                        [this](const Notification &) { ++notices; });
    }

    // Notices delivered now and after the queued ones went out.
    int delivered()
    {
        lumora::test::drainEvents();
        const int n = notices;
        notices = 0;
        return n;
    }

    QObject observer;
    int notices = 0;
};

} // namespace

TEST_F(ViewSelection, NoticesComeOnlyForChanges)
{
    TestBox *a = addBox(10, 10, 20, 20);
    view.select(a);
    EXPECT_EQ(delivered(), 1);
    view.select(a);
    view.select(nullptr);
    view.deselect(nullptr);
    EXPECT_EQ(delivered(), 0) << "selecting a selected component queues nothing";

    view.deselectAll();
    EXPECT_EQ(notices, 1) << "the closing notice of deselectAll goes out at once";
    // Still one after the queue has run, so deselectAll left no second notice waiting.
    EXPECT_EQ(delivered(), 1);
    view.deselectAll();
    EXPECT_EQ(notices, 1) << "also for an empty selection";
    EXPECT_EQ(delivered(), 1);
}

TEST_F(ViewSelection, SelectAllOrdersByNearnessToTheTopLeftCorner)
{
    TestBox *a = addBox(10, 30, 5, 5);
    TestBox *b = addBox(20, 20, 5, 5);
    TestBox *c = addBox(5, 50, 5, 5);
    addBox(1, 1, 5, 5, true); // the other layer is not edited
    view.selectAll();
    // The order agrees with the sum x + y, 40 for a and b and 55 for c, with the tie in page
    // order. Straight-line distance would put b (28.3) before a (31.6).
    EXPECT_EQ(view.selection, (FTComponentList{a, b, c}));

    view.selectOnly(c);
    view.select(a);
    // Selected as c, then a, but returned in the order of the page.
    EXPECT_EQ(view.getSelComponentsWithDocZOrder(), (FTComponentList{a, c}));
    // The union runs from x 5 to 15 and from y 30 to 55.
    EXPECT_EQ(view.getSelObjectsRect(), QRectF(5, 30, 10, 25));
    view.selectOnly(nullptr);
    EXPECT_TRUE(view.selection.empty());
}

TEST_F(ViewSelection, ToleranceFollowsTheZoom)
{
    TestBox *a = addBox(100, 100, 50, 50);
    view.select(a);
    int dot = 0;
    view.scale = 1.0;
    // Three points from the top-left corner, within the 4.5 allowed at scale 1.
    EXPECT_EQ(view.PickDot(103, 103, &dot), a);
    EXPECT_EQ(dot, 5);
    view.scale = 2.0;
    // 4.5 / 2, so a handle keeps its reach on the screen: 3 points away now misses and 2 still
    // hits.
    EXPECT_DOUBLE_EQ(view.tolerance(), 2.25);
    EXPECT_EQ(view.PickDot(103, 103, &dot), nullptr);
    EXPECT_EQ(view.PickDot(102, 102, &dot), a);
}

TEST_F(ViewSelection, PickingWalksOnlyTheEditedLayer)
{
    // Both boxes cover the same area, so only backgroundMode can decide which is found.
    TestBox *front = addBox(10, 10, 50, 50);
    TestBox *back = addBox(10, 10, 50, 50, true);
    bool selected = false;
    actionType action = kActionInside;
    EXPECT_EQ(view.PickObject(30, 30, selected, action, 0), front);
    view.backgroundMode = true;
    EXPECT_EQ(view.PickObject(30, 30, selected, action, 0), back);
    bool result = false;
    EXPECT_EQ(view.TestObject(10, 30, result, false), back);
    // Nothing is selected, so a search limited to the selection finds nothing at the same point.
    EXPECT_EQ(view.TestObject(10, 30, result, true), nullptr) << "only the selection";
}

// The text being edited in place changed: the engine finds the component of the current page
// that holds the storage, lets it grow with its text and redraws it; other storages find none.
TEST_F(ViewSelection, EditedStorageFindsItsTextToGrowAndRedraw)
{
    addBox(10, 10, 50, 50);
    auto *text = new CFTText(100, 100, nullptr, false);
    doc.AddObject(text, 0, false, false);
    text->SetString(CDDString("Side A"));
    const double w = text->GetSizeX();
    // A new cursor stands at the start of the document, so the words go in front of "Side A". The
    // width was read before this to have something to compare with.
    QTextCursor(text->GetText()->contents()).insertText(QStringLiteral("Disc one, "));
    // Drops requests made while the text was set up, leaving only those of the call under test.
    owner.invalidated.clear();
    EXPECT_EQ(view.textStorageDidProcessEditing(text->GetText()->contents()), text);
    EXPECT_EQ(owner.invalidated, std::vector<CFTComponent *>{text});
    EXPECT_GT(text->GetSizeX(), w + 20);
    QTextDocument elsewhere;
    EXPECT_EQ(view.textStorageDidProcessEditing(&elsewhere), nullptr);
}
