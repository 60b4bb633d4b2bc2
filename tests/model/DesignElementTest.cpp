/*
 * Checks design elements, the fields and text obstacles on their pages, and layout guidelines, all
 * through the model without a window. Most tests build a document on the stack, hand it components
 * with AddObject and then look at what a call left behind in them. Test boxes record the last
 * value and variant they were given, and they share one drawing order list, which has to be
 * cleared before a drawing whose order is checked. Reading is tested by writing an object to a
 * map, removing a key where a default is wanted, and reading the map into a new object.
 */
#include "ModelTestSupport.h"

#include "foundation/CDDWrappingPath.h"
#include "model/CFTADocument.h"
#include "model/CFTGroup.h"
#include "model/CFTTextExt.h"
#include "text/CCLayoutManager.h"

using namespace modeltest;

TEST(DesignElement, NewElement)
{
    CFTADocument e;
    EXPECT_EQ(e.getSidesCount(false), 1);
    // A failure must stop the test here, because the next lines dereference the master page.
    ASSERT_EQ(e.getSidesCount(true), 1);
    EXPECT_EQ(e.getPage(0, true)->note.getData(), "Master A");
    EXPECT_EQ(e.getPage(0, true)->topMargin, MARGIN_TOP);
    EXPECT_FALSE(e.doesPageHasMasterPage(0));
    EXPECT_EQ(e.GetLabelSizeX(), 120);
    EXPECT_EQ(e.GetLabelSizeY(), 120);
    EXPECT_EQ(e.getDocumentType(), 3);
    EXPECT_EQ(e.getLayout().innerDiameter, 37);
    EXPECT_EQ(e.getLayout().outerDiameter, 120);
    EXPECT_EQ(e.GetMargineInnerDiameter(), 5);
    EXPECT_TRUE(e.mIsWrap);
    EXPECT_TRUE(e.isEmpty());
}

TEST(DesignElement, ReadingDefaultsAndUserDefinedKinds)
{
    const struct
    {
        double corner, inner, outer;
        int type;
    } cases[] = {{3, 10, 0, 18}, {3, 0, 0, 8}, {0, 10, 100, 3}, {0, 10, 0, 4}};
    // The stored type 44 is replaced on reading by one derived from the geometry. With a corner
    // radius of 3 and no outer diameter, a hole of 10 gives 18 and no hole gives 8. Without a
    // corner radius, an outer diameter of 100 gives 3 and none gives 4, which also resets the hole
    // to 0.
    for (const auto &c : cases) {
        CFTADocument source;
        source.setDocumentType(44);
        source.layout().cornerRadius = c.corner;
        source.layout().innerDiameter = c.inner;
        source.layout().outerDiameter = c.outer;
        QVariantMap root = writeRoot([&](CDDArchive &a) { source.Serialize(a); });
        // Without this key the reader has to supply the inner margin itself, which is the 10
        // expected below.
        root.remove("PredefMargineInnerDiameter");
        CFTADocument back;
        CDDArchive archive = readingArchive(root);
        back.Serialize(archive);
        EXPECT_EQ(back.getDocumentType(), c.type) << c.corner << " " << c.inner << " " << c.outer;
        if (c.type == 4) {
            EXPECT_EQ(back.getLayout().innerDiameter, 0);
        }
        EXPECT_EQ(back.mMargineInnerDiameter, 10);
    }
    CFTADocument lightScribe;
    lightScribe.setDocumentType(26);
    EXPECT_EQ(lightScribe.GetMargineOuterDiameter(), 0);
}

TEST(DesignElement, DiscOutlinesForWrappedText)
{
    CFTADocument disc;
    // A strip along the top meets the rim on both sides of the centre.
    const QRectF nearRim(0, 0, 120, 4);
    // Type 4 asks for the hole alone, and it comes back although the strip at the top is nowhere
    // near it.
    const std::vector<CDDWrappingPath *> hole = disc.GetPathsForTextWrap(nullptr, nearRim, true, 4);
    ASSERT_EQ(hole.size(), 1u);
    EXPECT_EQ(hole[0]->getWrapType(), 4);
    // Type 5 lets every type through. A circle of radius 60 about (60, 60) passes x = 38.5 and x =
    // 81.5 at height 4, so the strip meets it on both sides, and the two rim paths come before the
    // hole.
    const std::vector<CDDWrappingPath *> all = disc.GetPathsForTextWrap(nullptr, nearRim, true, 5);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->getWrapType(), 0);
    EXPECT_EQ(all[1]->getWrapType(), 1);
    // The pointers are compared: both calls hand out the same path object, and the test does not
    // delete it.
    EXPECT_EQ(all[2], hole[0]);
    // Beside the left rim only: the right rim lies right of the centre.
    const std::vector<CDDWrappingPath *> left = disc.GetPathsForTextWrap(nullptr, QRectF(0, 55, 10, 10), true, 5);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->getWrapType(), 1);
    EXPECT_EQ(left[1], hole[0]);
    disc.SetOuterDiameter(110);
    // The paths are fetched anew after the diameter changed; none of the earlier pointers is used
    // again.
    EXPECT_NE(disc.GetPathsForTextWrap(nullptr, nearRim, true, 4)[0], nullptr);
    // Switching wrapping off removes the hole as well as the rim.
    disc.mIsWrap = false;
    EXPECT_TRUE(disc.GetPathsForTextWrap(nullptr, nearRim, true, 5).empty());
}

TEST(CoreDocFields, MasterPageNumberShowsThePageBeingDrawn)
{
    CFTCoreDoc doc;
    for (int i = 0; i < 4; ++i)
        doc.addPage(2, 0, -1);
    doc.addMasterPageAt(0);
    doc.setMasterPageForPage(2, 0);
    auto *pageField = new TestBox;
    pageField->category = 131;
    doc.AddObject(pageField, 0, false, true);

    TestBox::drawOrder().clear();
    auto *own = new TestBox;
    doc.AddObject(own, 2, false, false);
    doc.DrawPage(2, nullptr);
    // Page index 2 is shown as 3. The total is 5: the page a new document starts with and the four
    // added. The field sits on the master but takes both numbers from the page being drawn.
    EXPECT_EQ(pageField->lastVariant.value1, 3);
    EXPECT_EQ(pageField->lastVariant.value2, 5);
    EXPECT_FALSE(pageField->lastVariant.showPlaceholders);
    EXPECT_EQ(TestBox::drawOrder(), (std::vector<const CFTComponent *>{pageField, own})) << "master beneath";

    // No page is being drawn now, so the field falls back to its own side, index 0, shown as 1.
    doc.validateObjectsValue(true);
    EXPECT_TRUE(pageField->lastVariant.showPlaceholders);
    EXPECT_EQ(pageField->lastVariant.value1, 1) << "outside a page: its own side's number";
}

TEST(CoreDocFields, IteratedFieldsInsideGroupsAreFound)
{
    CFTCoreDoc doc;
    auto *counter = new TestBox;
    counter->iterator = true;
    doc.AddObject(new CFTGroup(FTComponentList{new TestBox, counter}), 0, false, false);
    // The counter lies inside a group, so these three calls reach it only if they look into
    // groups.
    doc.setValueObjects(7);
    doc.resetObjects();
    doc.clearObjects();
    EXPECT_EQ(counter->lastValue, 7);
    EXPECT_EQ(counter->resets, 1);
    EXPECT_EQ(counter->clears, 1);

    TestBox::drawOrder().clear();
    auto *plain = new TestBox;
    doc.AddObject(plain, 0, true, false);
    doc.DrawCounterComponents(0, nullptr);
    // Neither the plain box on the page nor the counter's neighbour in the group may appear.
    EXPECT_EQ(TestBox::drawOrder(), std::vector<const CFTComponent *>{counter}) << "only what changes per label";
}

TEST(CoreDocObstacles, OnlyComponentsAboveTheBoxDeflectIt)
{
    CFTCoreDoc doc;
    // Only the address matters: it identifies the text box whose container it is, and the value 0
    // plays no part.
    const int container = 0;
    auto *below = new TestBox(0, 0, 100, 100);
    auto *textBox = new TestBox(0, 0, 100, 100);
    textBox->textContainer = &container;
    auto *above = new TestBox(10, 10, 20, 20);
    auto *aboveNoWrap = new TestBox(10, 10, 20, 20);
    auto *aboveFar = new TestBox(500, 500, 20, 20);
    // The order of adding is the stacking order, so each box lies above those before it.
    for (TestBox *b : {below, textBox, above, aboveNoWrap, aboveFar})
        doc.AddObject(b, 0, false, false);
    below->SetWrapType(0);
    above->SetWrapType(1);
    aboveFar->SetWrapType(1);

    const QRectF line(0, 0, 100, 20);
    auto paths = doc.GetIntersectPathForRect(line, 0, 0, 50, 50, 0, &container, 5);
    // Only one box qualifies: `below` wraps but lies beneath, `aboveNoWrap` was given no wrap
    // type, and `aboveFar` does not touch the line.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], above->GetPathForTextWrap().front());
    EXPECT_TRUE(doc.GetIntersectPathForRect(line, 0, 0, 50, 50, 0, &container, 0).empty()) << "type filter";
    const int stranger = 0;
    // No box on the page has this container, so there is no stacking position to look above.
    EXPECT_TRUE(doc.GetIntersectPathForRect(line, 0, 0, 50, 50, 0, &stranger, 5).empty());

    doc.SendToFront(0, false, textBox, false);
    // With the text box in front nothing is above it, and the box that deflected it before no
    // longer counts.
    EXPECT_TRUE(doc.GetIntersectPathForRect(line, 0, 0, 50, 50, 0, &container, 5).empty());
}

// A linked text box finds the obstacles of the element holding it through the model alone (no
// window, no document layer): every renderer lays its text out around the disc's hole.
TEST(DesignElement, ALinkedBoxFlowsAroundTheHoleOfTheElementHoldingIt)
{
    auto disc = std::make_unique<CFTADocument>();
    auto *box = new CFTTextExt(0, 50, 120, 30);
    box->SetString(CDDString(QStringLiteral("one two three four five six seven eight nine ten eleven")));
    ASSERT_FALSE(box->layoutManager()->lineFragments().empty());
    EXPECT_GT(box->layoutManager()->lineFragments().front().rect.width(), 100) << "alone: the whole width";
    EXPECT_EQ(CFTCoreDoc::elementHolding(box), nullptr);

    disc->AddObject(box, 0, false, false);
    EXPECT_EQ(CFTCoreDoc::elementHolding(box), disc.get());
    ASSERT_FALSE(box->layoutManager()->lineFragments().empty());
    // The box spans heights 50 to 80 and the hole, 37 wide about (60, 60), reaches from 41.5 to
    // 78.5. The first line therefore has at most about 41.5 to the left of the hole, where it had
    // the full 120 before.
    EXPECT_LT(box->layoutManager()->lineFragments().front().rect.width(), 60) << "the hole narrows the first line";
}

TEST(Guideline, LockedGuidelinesStillSnapButDoNotMove)
{
    CFTLayoutGuideline g(kGuidelineVertical, 40);
    g.setLock(true);
    SRect r;
    // Locked, the guideline offers no rectangle to grab; unlocked below, the same call gives one.
    EXPECT_EQ(g.getCursorRectsByType(15, &r, false, 2), 0);
    g.Move(5, 5, nullptr);
    EXPECT_EQ(g.position, 40);
    float out[1];
    EXPECT_EQ(g.getXSnapArrayTo(out), 1);
    EXPECT_EQ(out[0], 40);
    EXPECT_EQ(g.getYSnapArrayTo(out), 0);
    EXPECT_EQ(g.getMaxSnapXTo(), -40);
    g.setLock(false);
    EXPECT_EQ(g.getCursorRectsByType(15, &r, false, 2), 1);
    EXPECT_DOUBLE_EQ(r.x, 40 - 0.5 - 1);
    g.Move(5, 7, nullptr);
    // A vertical guideline moves along x only: 40 + 5, with the 7 ignored.
    EXPECT_EQ(g.position, 45);
    bool hit = false;
    actionType action = kActionNone;
    // The guideline is now at 45 and the tolerance is 1.5, so 46 is a hit at distance 1 and 47 a
    // miss at distance 2.
    EXPECT_EQ(g.PickMe(46, 0, hit, 1.5, action, 0), &g);
    EXPECT_EQ(g.PickMe(47, 0, hit, 1.5, action, 0), nullptr);
}

TEST(Guideline, ArchiveRoundTripAndDefaults)
{
    CFTLayoutGuideline g(kGuidelineVertical, 12.25);
    g.locked = true;
    CDDArchive root(true, kPackageInMemory);
    // Constructing the child archive is what writes the guideline; its dictionary is then the
    // finished record.
    CDDArchive child(&root, &g, static_cast<FTComponentList *>(nullptr));
    QVariantMap record = child.dictionary();
    EXPECT_EQ(record.value("Class ID").toString(), "Layout Guideline");
    FTGuidelineList list;
    std::unique_ptr<CFTLayoutGuideline> back(CFTLayoutGuideline::SerializeFromArchive(readingArchive(record), &list));
    EXPECT_EQ(back->guideType, kGuidelineVertical);
    EXPECT_EQ(back->position, 12.25);
    EXPECT_TRUE(back->locked);
    // A record without a type is still read, as a horizontal guideline.
    record.remove("Layout Guideline Type");
    std::unique_ptr<CFTLayoutGuideline> noType(CFTLayoutGuideline::SerializeFromArchive(readingArchive(record), nullptr));
    EXPECT_EQ(noType->guideType, kGuidelineHorizontal);
}
