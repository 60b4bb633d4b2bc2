/*
 * Exercises CFTCoreDoc as the owner of pages, master pages, components and guidelines: index
 * checks, moving and copying pages, stacking order and lifetime. The helpers label each box with
 * its starting page number, so a test can follow a page after it has moved. Page operations answer
 * -1 when they refuse, otherwise 0 or the index of the new page. Components are handed over as raw
 * pointers; one taken off its page waits in a kept list until it is added again, and the document
 * destroys what it still holds at its end.
 */
#include "ModelTestSupport.h"

#include "foundation/CDDDrawer.h"
#include "model/CFTGroup.h"

#include <QImage>
#include <QPainter>

using namespace modeltest;

namespace {

// An element with `pages` pages, each holding one box labelled "p<i>".
std::unique_ptr<CFTCoreDoc> elementWithPages(int pages)
{
    // A new document already has one page, so the loop adds pages - 1 more. Mode 2 appends, which
    // makes the index of 0 irrelevant.
    auto doc = std::make_unique<CFTCoreDoc>();
    for (int i = 1; i < pages; ++i)
        doc->addPage(2, 0, -1);
    for (int i = 0; i < pages; ++i) {
        auto *box = new TestBox(i, i, 10, 10);
        box->label = QStringLiteral("p%1").arg(i);
        // The document owns the box from here on, so callers must not delete it.
        doc->AddObject(box, i, false, false);
    }
    return doc;
}

// Looks at the bottom component and casts it without a check, so it suits pages whose first
// component is a TestBox. An empty page gives a null string.
QString labelOfPage(const CFTCoreDoc &doc, int page)
{
    const FTComponentList &list = doc.GetComponents(page, false, false);
    return list.empty() ? QString() : static_cast<TestBox *>(list.front())->label;
}

} // namespace

TEST(CoreDoc, NewElement)
{
    CFTCoreDoc doc;
    EXPECT_EQ(doc.getSidesCount(false), 1);
    EXPECT_EQ(doc.getSidesCount(true), 0);
    EXPECT_EQ(doc.GetLabelSizeX(), 252);
    // The page is turned by 90 degrees against the label, so the label width of 252 shows up as
    // the document height.
    EXPECT_TRUE(doc.IsDocumnetRotatedOn90RelativeLabel(0, false));
    EXPECT_EQ(doc.getDocumentSizeX(0, false), 144);
    EXPECT_EQ(doc.getDocumentSizeY(0, false), 252);
    const CFTCoreDoc::ftSide *page = doc.getPage(0, false);
    EXPECT_EQ(page->topMargin, 25);
    EXPECT_EQ(page->bottomMargin, 25);
    EXPECT_EQ(page->leftMargin, 15);
    EXPECT_EQ(page->rightMargin, 15);
}

TEST(CoreDoc, AddPageChecksItsIndices)
{
    CFTCoreDoc doc;
    // Makes master index 0 valid for the append case below.
    doc.addMasterPageAt(0);
    const struct
    {
        // The cases run in order on one document, so the expected indices build on each other: one
        // page grows to two, three and four. The refused cases add nothing, whether the index (7,
        // -1, 42) or the mode (0, 4) is at fault.
        int mode, index, master, expected;
    } cases[] = {
        {1, 0, -1, 1}, // after page 0
        {2, 99, 0, 2}, // append: the index does not matter
        {3, 0, -1, 0}, // before page 0
        {1, 7, -1, -1}, {1, -1, -1, -1}, {3, 42, -1, -1}, {0, 0, -1, -1}, {4, 0, -1, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(doc.addPage(c.mode, c.index, c.master), c.expected) << c.mode << " " << c.index;
    EXPECT_EQ(doc.getSidesCount(false), 4);
    // The page appended with a master was created at index 2, and the page then put before page 0
    // pushed it to 3.
    EXPECT_TRUE(doc.doesPageHasMasterPage(3));
    // A bad master index does not refuse the page, unlike a bad page index: the page is still
    // added, at 4.
    EXPECT_EQ(doc.addPage(2, 0, 5), 4);
    EXPECT_FALSE(doc.doesPageHasMasterPage(4)) << "a master index that names no master page gives none";
}

TEST(CoreDoc, PageOperationsRejectIndicesOutOfRange)
{
    // With three pages, 3 is the first index that names none. Inserting is tried with 4 because an
    // index equal to the page count is allowed there and appends. The document has no master page,
    // so even master index 0 is refused.
    auto doc = elementWithPages(3);
    EXPECT_EQ(doc->removePage(3), -1);
    EXPECT_EQ(doc->duplicatePage(3), -1);
    EXPECT_EQ(doc->duplicateMasterPage(0), -1);
    EXPECT_EQ(doc->movePageToBePage(0, 3), -1);
    EXPECT_EQ(doc->movePageBackward(0), -1);
    EXPECT_EQ(doc->movePageForward(2), -1);
    EXPECT_EQ(doc->insertPageAtIndex(doc->getPage(0, false), 4, false), -1);
    EXPECT_EQ(doc->getSidesCount(false), 3);
}

TEST(CoreDoc, MovePages)
{
    auto doc = elementWithPages(3);
    // The results are 0 for success, not new positions. The order goes from p0 p1 p2 to p1 p2 p0,
    // then p1 p0 p2, and back to p0 p1 p2.
    EXPECT_EQ(doc->movePageToBePage(0, 2), 0);
    EXPECT_EQ(labelOfPage(*doc, 2), "p0");
    EXPECT_EQ(doc->movePageBackward(2), 0);
    EXPECT_EQ(labelOfPage(*doc, 1), "p0");
    EXPECT_EQ(doc->movePageForward(0), 0);
    EXPECT_EQ(labelOfPage(*doc, 0), "p0");
    EXPECT_EQ(labelOfPage(*doc, 1), "p1");
}

TEST(CoreDoc, DuplicatePageCopiesContentAppendsAndKeepsTheMaster)
{
    TestFactoryScope factory;
    auto doc = elementWithPages(3);
    doc->addMasterPageAt(0);
    doc->setMasterPageForPage(0, 0);
    CFTCoreDoc::ftSide *source = doc->getPage(0, false);
    source->note = CDDString("note");
    source->setComment(CDDString("comment"));
    source->topMargin = 3;
    doc->AddLayoutGuideline(new CFTLayoutGuideline(kGuidelineVertical, 40), 0, false);

    // The copy goes to the end, not next to its source: after pages 0 to 2 it becomes page 3.
    EXPECT_EQ(doc->duplicatePage(0), 3);
    const CFTCoreDoc::ftSide *copy = doc->getPage(3, false);
    expectSidesEqual(*doc, source, *doc, copy, "duplicate");
    EXPECT_EQ(copy->topMargin, MARGIN_TOP) << "margins are not copied";
    EXPECT_EQ(copy->master, source->master);

    // Passing true as the last argument drops the master, whereas false keeps it when the master
    // belongs to the same document, as the next test shows.
    EXPECT_EQ(doc->insertPageAtIndex(source, 1, true), 1);
    EXPECT_EQ(doc->getPage(1, false)->master, nullptr);
    EXPECT_EQ(labelOfPage(*doc, 1), "p0");
}

// A page inserted from another design element cannot keep that element's master page: it would
// be drawn from, and outlive, a side this element does not own.
TEST(CoreDoc, InsertedPageKeepsOnlyAMasterOfItsOwnElement)
{
    TestFactoryScope factory;
    auto other = elementWithPages(1);
    other->addMasterPageAt(0);
    other->setMasterPageForPage(0, 0);
    other->AddObject(new TestBox(1, 1, 5, 5), 0, false, true);
    auto doc = elementWithPages(1);
    doc->addMasterPageAt(0);
    doc->setMasterPageForPage(0, 0);

    // Both documents have a master page at index 0, so matching masters by index alone would
    // wrongly give the new page one.
    EXPECT_EQ(doc->insertPageAtIndex(other->getPage(0, false), 1, false), 1);
    EXPECT_EQ(doc->getPage(1, false)->master, nullptr);
    EXPECT_EQ(doc->getMasterPageIndexForPage(1), -1);
    // From its own element the master stays.
    EXPECT_EQ(doc->insertPageAtIndex(doc->getPage(0, false), 2, false), 2);
    EXPECT_EQ(doc->getPage(2, false)->master, doc->getPage(0, true));

    // The other document goes first, so a pointer to its master left in page 1 would be used after
    // being freed when the page is drawn. The drawing has to finish; its pixels are not looked at.
    other.reset();
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    CDDDrawer drawer(&painter, 1.0);
    doc->DrawPage(1, &drawer);
}

TEST(CoreDoc, MasterPagesAreNamedAndRemovedCleanly)
{
    auto doc = elementWithPages(2);
    // An index of -1 is accepted and places the first master page at 0. Names then follow in order
    // of creation.
    EXPECT_EQ(doc->addMasterPageAt(-1), 0);
    EXPECT_EQ(doc->addMasterPageAt(1), 1);
    EXPECT_EQ(doc->getPage(0, true)->note.getData(), "Master A");
    EXPECT_EQ(doc->getPage(1, true)->note.getData(), "Master B");
    doc->getPage(0, true)->leftMargin = 7;
    // The copy takes over the name, so two master pages are now called "Master A". A changed
    // margin is copied here, unlike in duplicatePage.
    EXPECT_EQ(doc->duplicateMasterPage(0), 2);
    EXPECT_EQ(doc->getPage(2, true)->note.getData(), "Master A");
    EXPECT_EQ(doc->getPage(2, true)->leftMargin, 7);

    auto *onMaster = new TestBox;
    doc->AddObject(onMaster, 1, true, true);
    doc->setMasterPageForPage(0, 1);
    doc->setMasterPageForPage(1, 1);
    // Both pages that used this master must lose it, or they would point to a removed side. Its
    // component moves to the kept list, so the pointer stays valid.
    doc->removeMasterPageAt(1);
    EXPECT_FALSE(doc->doesPageHasMasterPage(0));
    EXPECT_FALSE(doc->doesPageHasMasterPage(1));
    EXPECT_NE(std::find(doc->keptComponents().begin(), doc->keptComponents().end(), onMaster),
              doc->keptComponents().end());
}

TEST(CoreDoc, RotationFallsBackFromMasterToPage)
{
    FakeLinks links;
    CFTCoreDoc doc;
    // The call asks for the master of page 0. There is none, so the page's own orientation
    // changes, and the controller is told.
    doc.SetDocumentRotateOn90RelativeLabel(false, 0, true);
    EXPECT_EQ(doc.getPage(0, false)->orientation, 1);
    EXPECT_EQ(links.controller.events,
              QStringList({"will currentPageOrientation", "did currentPageOrientation"}));
    doc.SetHorizontal(true, 0, false);
    EXPECT_TRUE(doc.IsHorizontal(0, false));
    links.controller.events.clear();
    doc.setDocumentType(3);
    // Document type notices go to the controller's document observer, which records them apart
    // from the page notices above.
    EXPECT_EQ(links.controller.document.events, QStringList({"will documentType", "did documentType"}));
}

TEST(CoreDoc, DeleteAndAddObjectAreInverses)
{
    auto doc = elementWithPages(1);
    auto *a = new TestBox, *b = new TestBox, *c = new TestBox;
    for (TestBox *x : {a, b, c})
        doc->AddObject(x, 0, true, false);
    EXPECT_EQ(doc->higherCompInZOrder(a, 0, true, false), b);
    EXPECT_EQ(doc->higherCompInZOrder(c, 0, true, false), nullptr);

    // The neighbour above, here c, has to be asked for before b leaves the page, because b has no
    // place in the order afterwards.
    CFTComponent *above = doc->higherCompInZOrder(b, 0, true, false);
    EXPECT_TRUE(doc->DeleteObject(b, 0, true, false));
    EXPECT_FALSE(doc->DeleteObject(b, 0, true, false));
    EXPECT_EQ(doc->keptComponents().size(), 1u);
    // Given that neighbour, AddObject puts b directly below it, which restores the old order and
    // takes b off the kept list.
    doc->AddObject(b, 0, true, false, 0, above);
    EXPECT_EQ(doc->GetComponents(0, true, false), (FTComponentList{a, b, c}));
    EXPECT_TRUE(doc->keptComponents().empty());

    doc->AddObject(b, 0, true, false);
    EXPECT_EQ(doc->GetComponents(0, true, false).size(), 3u) << "already in the list";
    auto *d = new TestBox;
    doc->AddObject(d, 0, true, false, 0, a);
    EXPECT_EQ(doc->GetComponents(0, true, false).front(), d) << "behind the bottom one";
    // This just has to return: there is no component to add and no page 9.
    doc->AddObject(nullptr, 9, true, false);
}

TEST(CoreDoc, Stacking)
{
    auto doc = elementWithPages(1);
    auto *a = new TestBox, *b = new TestBox, *c = new TestBox;
    for (TestBox *x : {a, b, c})
        doc->AddObject(x, 0, true, false);
    // A reference, so the comparisons below see the list as it stands after each call.
    const FTComponentList &list = doc->GetComponents(0, true, false);
    // The list runs from bottom to top. c is already last and a first, so neither step may change
    // anything.
    doc->StepToFront(0, true, c, false);
    doc->StepToBack(0, true, a, false);
    EXPECT_EQ(list, (FTComponentList{a, b, c}));
    doc->SendToFront(0, true, a, false);
    EXPECT_EQ(list, (FTComponentList{b, c, a}));
    doc->SendToBack(0, true, a, false);
    // Sending a back gave a, b, c again. One step up swaps b with c.
    doc->StepToFront(0, true, b, false);
    EXPECT_EQ(list, (FTComponentList{a, c, b}));
    EXPECT_EQ(doc->mostTopInZOrder({a, c}, 0, true, false), c);
    EXPECT_EQ(doc->mostTopInZOrder({}, 0, true, false), nullptr);
}

TEST(CoreDoc, GuidelinesLockAndKeepForUndo)
{
    CFTCoreDoc doc;
    EXPECT_FALSE(doc.isLockLayoutGuidelines());
    auto *g = new CFTLayoutGuideline(kGuidelineHorizontal, 10);
    // There is no master page, so this call cannot put the guideline on one. Adding it again for
    // the page must still leave it counted once.
    doc.AddLayoutGuideline(g, 0, true);
    doc.AddLayoutGuideline(g, 0, false);
    EXPECT_EQ(doc.layoutGuidelinesCount(false), 1);
    doc.lockLayoutGuidelines();
    EXPECT_TRUE(doc.isLockLayoutGuidelines());
    // The lock does not stop this call: the guideline leaves the page and is kept.
    doc.DeleteLayoutGuideline(g, 0, false);
    EXPECT_EQ(doc.keptGuidelines().size(), 1u);
    doc.AddLayoutGuideline(g, 0, false);
    EXPECT_TRUE(doc.keptGuidelines().empty());
}

// Every component is destroyed exactly once, whatever path it took: removed pages, removed
// components, ungrouping and its undo (the children go back into the group after they were
// deleted from the page into the kept list).
TEST(CoreDoc, EveryComponentIsDestroyedOnce)
{
    // Both figures are shared by the TestBoxes of the whole program, so they are compared with
    // their values at the start and not with zero.
    const int doubleBefore = TestBox::doubleDestructions();
    const size_t aliveBefore = TestBox::alive().size();
    {
        auto doc = elementWithPages(3);
        auto *x = new TestBox, *y = new TestBox;
        doc->AddObject(x, 0, false, false);
        doc->AddObject(y, 0, false, false);

        // Group x and y.
        auto *group = new CFTGroup(FTComponentList{x, y});
        // For a while x and y are both in the group and in the kept list, and still have to be
        // destroyed once.
        doc->DeleteObject(x, 0, false, false);
        doc->DeleteObject(y, 0, false, false);
        doc->AddObject(group, 0, false, false);
        // Ungroup.
        group->setComponents({});
        // The group was emptied first, so the page is now the one place that holds x and y. The
        // empty group then moves to the kept list.
        doc->AddObject(x, 0, false, false);
        doc->AddObject(y, 0, false, false);
        doc->DeleteObject(group, 0, false, false);
        // Undo the ungroup: the children are taken off the page before the group has them back.
        doc->DeleteObject(x, 0, false, false);
        doc->DeleteObject(y, 0, false, false);
        group->setComponents({x, y});
        doc->AddObject(group, 0, false, false);

        // Page 1 is removed with its box still on it. The page that started as page 2 moves up to
        // index 1, and the next line deletes its box.
        doc->removePage(1);
        doc->DeleteObject(doc->GetComponents(1, false, false).front(), 1, false, false);
    }
    // The first check catches a component destroyed twice, the second one that was never
    // destroyed. The block above has ended by now, and the document with it.
    EXPECT_EQ(TestBox::doubleDestructions(), doubleBefore);
    EXPECT_EQ(TestBox::alive().size(), aliveBefore);
}
