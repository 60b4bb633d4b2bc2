// Scripted mouse sequences through the view engine: creating, clicking, moving, resizing, the
// rubber band, guidelines and the right press.

#include "ViewTestSupport.h"

#include "foundation/CCEnvironment.h"

using namespace viewtest;

namespace {

// Boxes are placed at exact coordinates, pointer events are sent to the view, and the tests check
// both the flags a call returns and the state the view keeps between calls, such as operMode,
// pickedDot and selection. A press mostly only records what was hit, the moves do the work and the
// release reports the outcome of the whole gesture. That state carries over from one gesture to
// the next within a test, so later expectations depend on the earlier steps. Positions are chosen
// against the tolerance of 4.5 points at scale 1, which separates an edge from a body and a snap
// from a free move.
class ViewMouse : public ViewFixture
{
protected:
    void SetUp() override
    {
        // This override replaces the base set-up, so without the call the page would have no size,
        // the owner no document and the creating tools no TestBox makers.
        ViewFixture::SetUp();
        // The switches are set by static calls and not on the view, so they are set again before
        // each test. The snapping test gets its 80 only with edges on.
        CCEnvironment::setEdgeComponentsSnapping(true);
        CCEnvironment::setCenterComponentsSnapping(false);
    }

    // Two moves are sent because the first one after a press can create the object or start the
    // drag, and the second then carries it to the end. drag(200, 100, 250, 160) moves to (225,
    // 130) and then to (250, 160). The result joins the flags of all four calls, so it can't tell
    // which of them reported a change.
    unsigned drag(double x0, double y0, double x1, double y1, int modifiers = 0)
    {
        unsigned flags = view.MouseLDown(x0, y0, modifiers);
        flags |= view.MouseMove((x0 + x1) / 2, (y0 + y1) / 2, modifiers);
        flags |= view.MouseMove(x1, y1, modifiers);
        return flags | view.MouseUp(x1, y1, modifiers);
    }

    unsigned click(double x, double y, int modifiers = 0)
    {
        return view.MouseLDown(x, y, modifiers) | view.MouseUp(x, y, modifiers);
    }
};

} // namespace

TEST_F(ViewMouse, RectangleToolCreatesAShapeWhoseCornerFollowsThePointer)
{
    // Selected beforehand so that the test can see creation clear the selection.
    TestBox *old = addBox(300, 200, 20, 20);
    view.select(old);
    view.currentTool = kToolRectangle;

    EXPECT_EQ(view.MouseLDown(80, 90, 0), 0u);
    EXPECT_EQ(view.operMode, kOperCreationArmed);
    // The pointer goes up and left of the press, so the top-left corner of the band from (80, 90)
    // to (30, 40) is the pointer itself. The shape starts there and has no size yet.
    const unsigned first = view.MouseMove(30, 40, 0);
    // Only these two bits are compared; the move may set others as well.
    EXPECT_EQ(first & (kViewSelectionChanged | kViewGeometryChanged), kViewSelectionChanged | kViewGeometryChanged);
    ASSERT_EQ(page().size(), 2u);
    auto *shape = dynamic_cast<TestBox *>(page().back());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(view.operObject, shape);
    EXPECT_EQ(shape->kind, 1) << "a rectangle";
    EXPECT_EQ(view.pickedDot, 15);
    // While it is being made, the shape is held by operObject alone. It enters the selection at
    // the release.
    EXPECT_TRUE(view.selection.empty());
    EXPECT_EQ(shape->frame(), QRectF(30, 40, 0, 0)) << "1 by 1 at the band's corner, bottom-right at the pointer";

    EXPECT_EQ(view.MouseMove(130, 120, 0) & kViewGeometryChanged, kViewGeometryChanged);
    // The size is measured from the shape's corner and not from the press: 130 - 30 = 100 and 120
    // - 40 = 80.
    EXPECT_EQ(shape->frame(), QRectF(30, 40, 100, 80));
    // The release reports a creation without kViewGeometryChanged, although the moves before it
    // did report geometry.
    EXPECT_EQ(view.MouseUp(130, 120, 0), kViewCreated | kViewSnapHintsChanged);
    EXPECT_EQ(view.selection, FTComponentList{shape});
    EXPECT_EQ(view.currentTool, kToolSelect);

    // A bound tool stays; the circle tool makes kind 17.
    view.currentTool = kToolCircle;
    view.bindTool = true;
    drag(200, 100, 250, 160);
    ASSERT_EQ(page().size(), 3u);
    EXPECT_EQ(static_cast<TestBox *>(page().back())->kind, 17);
    EXPECT_EQ(view.currentTool, kToolCircle);
}

TEST_F(ViewMouse, ClicksSelectToggleAndDeselect)
{
    TestBox *a = addBox(10, 10, 50, 50);
    TestBox *b = addBox(100, 10, 50, 50);

    EXPECT_EQ(click(30, 30), kViewSelectionChanged | kViewSnapHintsChanged);
    EXPECT_EQ(view.selection, FTComponentList{a});
    // Exactly one redraw request, for the component whose selection state changed.
    EXPECT_EQ(owner.invalidated, FTComponentList{a});

    click(120, 30, kShift);
    EXPECT_EQ(view.selection, (FTComponentList{a, b})) << "Shift adds";
    // The top edge of b is at y 10, so y 12 is within the 4.5-point edge band, while y 30 in the
    // clicks around it is well inside the body.
    click(120, 12, kShift);
    EXPECT_EQ(view.selection, (FTComponentList{a, b})) << "Shift on the edge band keeps";
    click(120, 30, kShift);
    EXPECT_EQ(view.selection, FTComponentList{a}) << "Shift on the body removes";

    click(120, 30);
    EXPECT_EQ(view.selection, FTComponentList{b}) << "a plain click selects only the clicked one";

    // The edge band of an unselected component does not grab it.
    view.MouseLDown(10, 30, 0);
    // The point is exactly on the left edge of a, but b is the selected one at this time, so the
    // press counts as one on empty space.
    EXPECT_EQ(view.operObject, nullptr);
    EXPECT_EQ(view.operMode, kOperPressedOnEmpty);
    view.MouseUp(10, 30, 0);
    EXPECT_TRUE(view.selection.empty());

    // A click on a handle without a drag deselects everything.
    view.selectOnly(a);
    // The corner is at 10 + 50 = 60 both ways. The press reports nothing since a resize may still
    // follow; the deselection comes with the release.
    EXPECT_EQ(view.MouseLDown(60, 60, 0), 0u);
    EXPECT_EQ(view.operMode, kOperPressedOnHandle);
    EXPECT_EQ(view.pickedDot, 15);
    EXPECT_EQ(view.MouseUp(60, 60, 0), kViewSelectionChanged | kViewSnapHintsChanged);
    EXPECT_TRUE(view.selection.empty());
}

TEST_F(ViewMouse, CommandClickPicksThroughTheSelection)
{
    // The boxes span 10 to 110 and 40 to 140, so (60, 60) is inside both and only the order on the
    // page and the selection decide.
    TestBox *below = addBox(10, 10, 100, 100);
    TestBox *above = addBox(40, 40, 100, 100);
    bool selected = false;
    actionType action = kActionInside;

    EXPECT_EQ(view.PickObject(60, 60, selected, action, kCommand), above);
    EXPECT_EQ(action, kActionThroughSelected) << "nothing selected: the top-most, action 7";

    view.select(above);
    // The previous call left kActionThroughSelected here. Without this reset the next check would
    // pass even if PickObject wrote nothing.
    action = kActionInside;
    EXPECT_EQ(view.PickObject(60, 60, selected, action, kCommand), below);
    EXPECT_EQ(action, kActionThroughSelected);
    EXPECT_FALSE(selected);

    action = kActionInside;
    EXPECT_EQ(view.PickObject(60, 60, selected, action, 0), above) << "without Command: the top-most";
    EXPECT_EQ(action, kActionInside);

    // The box above is still selected, so the click reaches the one below and makes it the whole
    // selection.
    click(60, 60, kCommand);
    EXPECT_EQ(view.selection, FTComponentList{below});
}

TEST_F(ViewMouse, MovingTheSelectionSnapsAndReportsAChange)
{
    TestBox *a = addBox(50, 50, 20, 20);
    addBox(100, 50, 20, 20);
    EXPECT_EQ(view.MouseLDown(60, 60, 0), 0u);
    // The right edge goes from 70 to 80, still 20 short of the other box, so no snap hint is
    // reported.
    unsigned flags = view.MouseMove(70, 60, 0);
    EXPECT_EQ(flags, kViewGeometryChanged);
    EXPECT_TRUE(view.isMoving());
    flags = view.MouseMove(86, 60, 0); // right edge 80 + 16 = 96: 4 short of the other's left edge
    EXPECT_EQ(flags, kViewGeometryChanged | kViewSnapHintsChanged);
    // Unsnapped the origin would be 76. Snapping puts the right edge on 100, which gives 100 - 20
    // = 80.
    EXPECT_DOUBLE_EQ(a->GetOriginX(), 80);
    view.MouseMove(87, 60, 0); // measured from the snapped position: still within reach
    EXPECT_DOUBLE_EQ(a->GetOriginX(), 80);
    // The last move left the box where it was, yet the release still reports a change, because it
    // answers for the whole drag.
    EXPECT_EQ(view.MouseUp(87, 60, 0), kViewGeometryChanged | kViewSnapHintsChanged);
    // StartOperation runs once for the drag and not once for each move.
    EXPECT_EQ(a->startedModes, std::vector<int>{kOperPressedOnComponent});
    EXPECT_TRUE(view.isMoving()) << "the state stays until the next press";
}

TEST_F(ViewMouse, MultipleSelectionCornersKeepProportionsSidesScaleOneWay)
{
    TestBox *a = addBox(100, 100, 50, 50);
    TestBox *b = addBox(200, 150, 50, 50);
    view.select(a);
    view.select(b);
    int dot = 0;
    // A null component doesn't mean a miss here: the handle number in dot tells that a handle of
    // the common frame was hit.
    EXPECT_EQ(view.PickDot(250, 200, &dot), nullptr) << "the whole selection is the target";
    EXPECT_EQ(dot, 15);

    EXPECT_EQ(view.MouseLDown(250, 200, 0), 0u);
    EXPECT_EQ(view.operMode, kOperPressedOnHandle);
    view.MouseMove(280, 200, 0);
    // The width grows from 150 to 180, a factor of 1.2, and the height follows from 100 to 120
    // although the pointer kept its y.
    EXPECT_EQ(view.selectionRect, QRectF(100, 100, 180, 120));
    EXPECT_EQ(view.MouseUp(280, 200, 0), kViewGeometryChanged | kViewSnapHintsChanged);
    EXPECT_EQ(a->frame(), QRectF(100, 100, 60, 60));
    // Offsets from the fixed corner scale along with the sizes: b was 100 right and 50 down of it,
    // and is now 120 and 60.
    EXPECT_EQ(b->frame(), QRectF(220, 160, 60, 60));

    // A side handle scales one dimension.
    drag(190, 220, 190, 250); // bottom middle (11)
    // The height goes from 120 to 150, a factor of 1.25, so the 60-point height of a becomes 75
    // while its width stays.
    EXPECT_EQ(view.getSelObjectsRect(), QRectF(100, 100, 180, 150));
    EXPECT_DOUBLE_EQ(a->GetSizeX(), 60);
    EXPECT_DOUBLE_EQ(a->GetSizeY(), 75);
}

TEST_F(ViewMouse, AMultipleSelectionStopsAtTwoPoints)
{
    TestBox *a = addBox(100, 100, 50, 50);
    TestBox *b = addBox(200, 150, 50, 50);
    view.select(a);
    view.select(b);
    // This is also the top-right corner of b, but with several components selected the handles are
    // those of the common frame.
    view.MouseLDown(250, 150, 0); // right middle (14)
    ASSERT_EQ(view.pickedDot, 14);
    view.MouseMove(101, 150, 0);
    // The pointer asks for a width of 101 - 100 = 1 and the frame is held at 2. The next move asks
    // for 0.5 and gets the same.
    EXPECT_DOUBLE_EQ(view.selectionRect.width(), 2);
    // A width of zero could not be scaled up again by any factor, so the boxes must keep some.
    EXPECT_GT(a->GetSizeX(), 0);
    EXPECT_GT(b->GetSizeX(), 0);
    view.MouseMove(100.5, 150, 0);
    EXPECT_DOUBLE_EQ(view.selectionRect.width(), 2);
    view.MouseUp(100.5, 150, 0);
}

TEST_F(ViewMouse, ARefusedResizeReportsNoChange)
{
    TestBox *box = addBox(100, 100, 50, 50);
    box->minSize = 10;
    view.select(box);
    view.MouseLDown(150, 150, 0);
    // The pointer asks for 5 by 5, below the minimum of 10. The box keeps its old size and isn't
    // cut down to the minimum.
    EXPECT_EQ(view.MouseMove(105, 105, 0) & kViewGeometryChanged, 0u);
    EXPECT_EQ(box->frame(), QRectF(100, 100, 50, 50));
    EXPECT_EQ(view.MouseUp(105, 105, 0), kViewSnapHintsChanged) << "no undo step for a refused resize";

    // The corner is still at (150, 150) because the refused drag changed nothing.
    view.MouseLDown(150, 150, 0);
    EXPECT_EQ(view.MouseMove(170, 160, 0) & kViewGeometryChanged, kViewGeometryChanged);
    // A single component follows the pointer in each dimension on its own, 70 by 60, unlike the
    // corner of a multiple selection.
    EXPECT_EQ(box->frame(), QRectF(100, 100, 70, 60));
    EXPECT_EQ(view.MouseUp(170, 160, 0), kViewGeometryChanged | kViewSnapHintsChanged);
}

TEST_F(ViewMouse, RubberBandSelectsWhatItTouches)
{
    TestBox *a = addBox(10, 10, 20, 20);
    TestBox *b = addBox(50, 10, 20, 20);
    TestBox *c = addBox(200, 200, 20, 20);
    view.select(c);

    view.MouseLDown(5, 5, 0);
    EXPECT_EQ(view.operMode, kOperPressedOnEmpty);
    // The band reaches from 5 to 40: it covers a, which ends at 30, and stops short of b, which
    // begins at 50.
    EXPECT_EQ(view.MouseMove(40, 40, 0), kViewSelectionChanged);
    EXPECT_EQ(view.operMode, kOperRubberBand);
    EXPECT_EQ(view.selection, FTComponentList{a}) << "c left the band's selection";
    view.MouseMove(60, 40, 0);
    // At x 60 the band covers only the left half of b, which is enough.
    EXPECT_EQ(view.selection, (FTComponentList{a, b}));
    EXPECT_EQ(view.MouseUp(60, 40, 0), kViewSnapHintsChanged);
    // A finished band returns to idle, whereas a finished move keeps its state.
    EXPECT_EQ(view.operMode, kOperIdle);

    // With Shift the selection outside the band stays.
    view.selectOnly(c);
    drag(5, 5, 40, 40, kShift);
    // The component kept by Shift stays first and the one the band touched is appended.
    EXPECT_EQ(view.selection, (FTComponentList{c, a}));
}

TEST_F(ViewMouse, RightPressSelectsOrDeselectsByWhereItLands)
{
    TestBox *a = addBox(10, 10, 20, 20);
    TestBox *b = addBox(100, 100, 20, 20);
    view.select(a);
    view.select(b);
    // The common bounds run from 10 to 120 both ways, so the point is inside them but on neither
    // box.
    EXPECT_EQ(view.MouseRDown(60, 60, 0), 0u) << "empty space inside the selection's bounds";
    EXPECT_EQ(view.selection.size(), 2u);
    EXPECT_EQ(view.MouseRDown(20, 20, 0), 0u) << "a selected component";
    view.pickedDot = 15; // left over from an earlier resize of the selection
    // The press is judged by its position alone; the leftover handle number must not make it look
    // like a hit on the selection.
    EXPECT_EQ(view.MouseRDown(300, 250, 0), kViewSelectionChanged) << "outside";
    EXPECT_TRUE(view.selection.empty());
    EXPECT_EQ(view.MouseRDown(20, 20, 0), kViewSelectionChanged);
    EXPECT_EQ(view.selection, FTComponentList{a});
    EXPECT_EQ(view.MouseRDown(110, 110, kShift), kViewSelectionChanged);
    EXPECT_EQ(view.selection, (FTComponentList{a, b}));
}

TEST_F(ViewMouse, GuidelinesAreCreatedAndDraggedWithoutSnapping)
{
    addBox(100, 100, 50, 50);
    owner.showGuides = false;
    view.currentTool = kToolHorizontalGuide;
    view.MouseLDown(20, 50, 0);
    // The first move makes the guideline at the pointer, 60, and not at the press, 50. It returns
    // 0 because the creation is reported by the release.
    EXPECT_EQ(view.MouseMove(20, 60, 0), 0u);
    ASSERT_EQ(doc.GetLayoutGuidelines(0, false).size(), 1u);
    CFTLayoutGuideline *g = doc.GetLayoutGuidelines(0, false).front();
    EXPECT_EQ(g->guideType, kGuidelineHorizontal);
    EXPECT_DOUBLE_EQ(g->position, 60);
    EXPECT_TRUE(owner.showGuides) << "creating a guideline shows guidelines";
    view.MouseMove(20, 80, 0);
    EXPECT_DOUBLE_EQ(g->position, 80) << "the new guideline follows the pointer";
    EXPECT_EQ(view.MouseUp(20, 80, 0), kViewCreated | kViewSnapHintsChanged);
    EXPECT_EQ(view.currentTool, kToolSelect);

    // Dragging an existing guideline: no snap even next to a component's edge.
    view.MouseLDown(300, 80, 0);
    EXPECT_EQ(view.operMode, kOperPressedOnGuideline);
    EXPECT_EQ(view.operLayoutGuideline, g);
    // The top edge of the box is at 100, only 2 points away, so a dragged component would snap
    // here.
    view.MouseMove(300, 98, 0);
    EXPECT_DOUBLE_EQ(g->position, 98);
    EXPECT_EQ(view.MouseUp(300, 98, 0), kViewGuidelineMoved | kViewSnapHintsChanged);
    // The start position still holds the place where this drag began.
    EXPECT_DOUBLE_EQ(g->startPosition, 80);

    // A locked guideline starts a rubber band.
    g->setLock(true);
    view.MouseLDown(300, 98, 0);
    EXPECT_EQ(view.operMode, kOperPressedOnEmpty);
    view.MouseMove(310, 120, 0);
    EXPECT_DOUBLE_EQ(g->position, 98);
    view.MouseUp(310, 120, 0);

    // Hidden guidelines are not picked.
    owner.showGuides = false;
    view.MouseLDown(300, 98, 0);
    EXPECT_EQ(view.operLayoutGuideline, nullptr);
    view.MouseUp(300, 98, 0);
}

TEST_F(ViewMouse, CircularTextIsCentredOnThePage)
{
    // Static, so that a lambda without captures can write to it.
    static bool upper = false;
    auto previous = FTViewCreation::setRightTextDirection;
    FTViewCreation::setRightTextDirection = [](CFTComponent *, bool u) { upper = u; };
    view.currentTool = kToolCircleText;
    // Unlike the rectangle tool, this one creates and selects its component at the press. (200,
    // 150) is the centre of the 400 by 300 page.
    EXPECT_EQ(view.MouseLDown(200, 150, 0), kViewGeometryChanged);
    ASSERT_EQ(page().size(), 1u);
    auto *circle = static_cast<TestBox *>(page().front());
    EXPECT_EQ(circle->frame(), QRectF(200, 150, 0, 0)) << "radius 0 at the centre";
    EXPECT_EQ(view.selection, FTComponentList{circle});
    view.MouseMove(200, 100, 0);
    // The radius is the pointer's distance from the centre, 150 - 100 = 50, so the frame is 100
    // wide and starts at 200 - 50 = 150.
    EXPECT_EQ(circle->frame(), QRectF(150, 100, 100, 100));
    // The flag tells whether the pointer is above the centre: y 100 is, y 170 further down isn't.
    EXPECT_TRUE(upper);
    view.MouseMove(200, 170, 0);
    EXPECT_FALSE(upper);
    EXPECT_EQ(view.MouseUp(200, 170, 0), kViewBeginTextEditing | kViewSnapHintsChanged);
    FTViewCreation::setRightTextDirection = previous;
}

TEST_F(ViewMouse, ADesignElementWithoutTheEditedPageIsHarmless)
{
    TestBox *box = addBox(10, 10, 20, 20);
    // Indexes past the end and below zero for pages, then master indexes in a document to which no
    // master was added.
    for (auto [master, index] : {std::pair{false, 7}, std::pair{false, -1}, std::pair{true, 0}, std::pair{true, 3}}) {
        view.masterMode = master;
        view.pageIndex = view.masterIndex = index;
        for (toolMode tool : {kToolRectangle, kToolCircleText, kToolVerticalGuide, kToolSelect}) {
            view.currentTool = tool;
            // The drag begins inside the box on page 0, so falling back to that page would move
            // the box or draw over it.
            drag(15, 15, 60, 60);
        }
        view.MouseRDown(15, 15, 0);
        view.selectAll();
        EXPECT_TRUE(view.selection.empty());
        QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // Nothing is compared afterwards; drawing only has to return when there is no page to
        // draw.
        view.DrawAll(&painter, QRectF(0, 0, 50, 50));
    }
    EXPECT_EQ(page().size(), 1u) << "nothing was made";
    EXPECT_TRUE(doc.GetLayoutGuidelines(0, false).empty());
    EXPECT_EQ(box->frame(), QRectF(10, 10, 20, 20));

    // From here on the owner hands out no document at all, although the indexes are valid again.
    owner.document = nullptr;
    view.masterMode = false;
    view.pageIndex = 0;
    drag(15, 15, 60, 60);
    view.FillSnapArrays();
}
