/*
 * Checks how a document moves and resizes components, and that each change can be undone exactly.
 * The tests pass wrappers of the components to setFrame, then read the plain geometry back from
 * the components themselves. A fake window records what was invalidated, so a call that changes
 * nothing can be told from one that does. Expected frames are compared without tolerance, so the
 * numbers are chosen to scale evenly.
 */
#include "DocumentTestSupport.h"

#include "common/TestSupport.h"

using namespace documenttest;

namespace {

class GeometryTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = std::make_unique<CADocument>();
        document->addWindowController(&window);
    }
    // The document knows the window by address, so it is released first, while the window and the
    // base fixture's set-up still exist.
    void TearDown() override
    {
        document.reset();
        DocumentTest::TearDown();
    }
    CComponent *wrap(CFTComponent *component) { return CComponent::componentWithFTComponent(component); }
    static QRectF frameOf(const CFTComponent *c)
    {
        return QRectF(c->GetOriginX(), c->GetOriginY(), c->GetSizeX(), c->GetSizeY());
    }

    FakeWindowController window;
    std::unique_ptr<CADocument> document;
};

} // namespace

TEST_F(GeometryTest, OneObjectMovesAndResizesWithUndo)
{
    auto *box = addBox(document->ftDocument(), 10, 20, 40, 20);
    CComponent *w = wrap(box);
    ASSERT_EQ(w->document(), document.get());

    struct Case
    {
        const char *name;
        // An empty value means that this side of the frame was not given and is left to the other
        // values.
        std::optional<double> x, y, width, height;
        bool fix;
        QRectF expected;
        const char *action; // null: nothing registered
    };
    // With a fixed ratio the smaller scale wins. From 40 × 20, a wish for 80 × 60 gives scales 2
    // and 3, so 80 × 40; 200 × 30 gives 5 and 1.5, so 60 × 30. A change of both place and size is
    // named "Move".
    const Case cases[] = {
        {"x alone", 15, {}, {}, {}, false, {15, 20, 40, 20}, "Move"},
        {"same frame", 10, 20, 40, 20, false, {10, 20, 40, 20}, nullptr},
        {"width with fixed ratio", {}, {}, 80, {}, true, {10, 20, 80, 40}, "Change Size"},
        {"both: the smaller scale", {}, {}, 80, 60, true, {10, 20, 80, 40}, "Change Size"},
        {"both, height smaller", {}, {}, 200, 30, true, {10, 20, 60, 30}, "Change Size"},
        {"move and resize", 0, 0, 50, 50, false, {0, 0, 50, 50}, "Move"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        document->undoManager()->removeAllActions();
        window.invalidated.clear();
        document->setFrame(c.x, c.y, c.width, c.height, c.fix, {w}, true);
        lumora::test::drainEvents();
        EXPECT_EQ(frameOf(box), c.expected);
        if (!c.action) {
            EXPECT_FALSE(document->undoManager()->canUndo());
            EXPECT_TRUE(window.invalidated.empty());
            continue;
        }
        EXPECT_EQ(document->undoManager()->undoCount(), 1);
        EXPECT_EQ(document->undoManager()->undoActionName(), QString::fromLatin1(c.action));
        EXPECT_FALSE(window.invalidated.empty());
        document->undoManager()->undo();
        EXPECT_EQ(frameOf(box), QRectF(10, 20, 40, 20));
        document->undoManager()->redo();
        EXPECT_EQ(frameOf(box), c.expected);
        // Leaves the box at its first frame again, which each following case takes as its start.
        document->undoManager()->undo();
    }
}

TEST_F(GeometryTest, DegenerateFramesKeepTheirSize)
{
    // A line without height keeps its size under a fixed ratio while its position moves.
    auto *line = addBox(document->ftDocument(), 10, 10, 40, 0);
    // Width 80 alone would mean scale 2, but a height of 0 gives no ratio to keep, so the size
    // stays and only x moves to 20.
    document->setFrame(20, {}, 80, {}, true, {wrap(line)}, true);
    EXPECT_EQ(frameOf(line), QRectF(20, 10, 40, 0));

    // Several objects on one horizontal line: the height has no extent and keeps scale 1.
    auto *a = addBox(document->ftDocument(), 0, 50, 10, 0);
    auto *b = addBox(document->ftDocument(), 30, 50, 10, 0);
    document->undoManager()->removeAllActions();
    // Together they span 40 points, so width 80 means scale 2: a grows to 20, and b, which began
    // at 30, now begins at 60. The height of 20 is ignored.
    document->setFrame({}, {}, 80, 20, false, {wrap(a), wrap(b)}, true);
    EXPECT_EQ(frameOf(a), QRectF(0, 50, 20, 0));
    EXPECT_EQ(frameOf(b), QRectF(60, 50, 20, 0));

    // A scale the geometry refuses (far too thin) moves nothing and registers nothing.
    auto *c = addBox(document->ftDocument(), 0, 100, 10, 10);
    auto *d = addBox(document->ftDocument(), 30, 100, 10, 10);
    document->undoManager()->removeAllActions();
    window.invalidated.clear();
    // The scale would be 0.0001 / 40. The position is refused along with it: x = 500 must not be
    // applied on its own.
    document->setFrame(500, {}, 0.0001, {}, false, {wrap(c), wrap(d)}, true);
    EXPECT_EQ(frameOf(c), QRectF(0, 100, 10, 10));
    EXPECT_EQ(frameOf(d), QRectF(30, 100, 10, 10));
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_TRUE(window.invalidated.empty());
}

TEST_F(GeometryTest, SeveralObjectsScaleTogetherAndUndoExactly)
{
    CFTCoreDoc *element = document->ftDocument();
    CFTComponent *boxes[] = {addBox(element, 0, 0, 10, 10), addBox(element, 20, 0, 10, 10),
                             addBox(element, 0, 30, 30, 10)};
    std::vector<QRectF> before;
    QList<CComponent *> wrappers;
    for (CFTComponent *b : boxes) {
        before.push_back(frameOf(b));
        wrappers << wrap(b);
    }
    // The common frame is 30 × 40 at the origin, so both scales are 2. Distances grow as well: the
    // second box goes from x 20 to 100 + 2 × 20 = 140, the third from y 30 to 160.
    document->setFrame(100, 100, 60, 80, false, wrappers, true);
    lumora::test::drainEvents();
    EXPECT_EQ(frameOf(boxes[0]), QRectF(100, 100, 20, 20));
    EXPECT_EQ(frameOf(boxes[1]), QRectF(140, 100, 20, 20));
    EXPECT_EQ(frameOf(boxes[2]), QRectF(100, 160, 60, 20));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Move"));
    document->undoManager()->undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frameOf(boxes[i]), before[std::size_t(i)]) << i;
}

TEST_F(GeometryTest, OffsetsAndPlacesOfComponents)
{
    CFTCoreDoc *element = document->ftDocument();
    element->addMasterPageAt(1);
    // The last three arguments are the page, the back side and the master layer, and the answers
    // below must match them. The master page has to exist before anything is put on it.
    auto *onMasterBack = addBox(element, 0, 0, 5, 5, 1, true, true);
    auto *front = addBox(element, 0, 0, 5, 5);
    int page = -1;
    bool back = false, master = false;
    ASSERT_TRUE(document->componentLaysOn(onMasterBack, &page, &back, &master));
    EXPECT_EQ(page, 1);
    EXPECT_TRUE(back);
    EXPECT_TRUE(master);
    // Each out pointer may be null when the caller only wants to know whether the component lies
    // on a page.
    EXPECT_TRUE(document->componentLaysOn(front, nullptr, nullptr, nullptr));
    auto *group = new CFTGroup({});
    element->AddObject(group, 0, false, false);
    auto *member = new CFTBoxField(0, 0, 1, 1, nullptr);
    group->setComponents({member});
    // A member of a group is not found, because only the group itself lies on the page.
    EXPECT_FALSE(document->componentLaysOn(member, &page, &back, &master));

    // The offset reaches master pages and back sides too, not only the front of the current page.
    document->setOffsetForAllObjects(QPointF(10, 0));
    EXPECT_DOUBLE_EQ(onMasterBack->GetOriginX(), 10);
    EXPECT_DOUBLE_EQ(front->GetOriginX(), 10);
}
