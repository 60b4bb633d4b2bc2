/*
 * Exercises the project controller: its list of design elements, and writing that list to an
 * archive and reading it back. Most tests build elements, write them with writeRoot into a variant
 * map, change keys in that map where needed, and read it through a second controller. The archive
 * carries the element index and the document version down to elements and components, while counts
 * of dropped components travel back up into the project's report. A TestFactoryScope is alive
 * wherever components are read back.
 */
#include "ModelTestSupport.h"

#include "model/CFTADocument.h"
#include "model/CFTDefComponent.h"
#include "model/CFTDocumentController.h"
#include "model/CFTGroup.h"
#include "platform/NotificationCenter.h"
#include "tests/common/TestSupport.h"

using namespace modeltest;

namespace {

// A design element with pages, master pages, fold lines, guidelines, styled components and
// nested groups; `seed` makes two elements differ.
CFTADocument *richElement(int seed)
{
    auto *e = new CFTADocument;
    // Seed 0 gives type 4, width 300 and wrapping on; seed 1 gives type 3, width 301 and wrapping
    // off. Elements that were swapped or read twice would therefore not match.
    e->setDocumentType(seed == 0 ? 4 : 3);
    e->SetLabelSizeX(300 + seed);
    e->SetLabelSizeY(200);
    e->setPaperColor(CDDColor(0.5f, 0.25f, 1, 1));
    e->setUnits(2);
    e->layout().manufacturer = CDDString("Acme");
    e->layout().ID = CDDString(QStringLiteral("ID-%1").arg(seed));
    e->layout().columns = 3;
    e->layout().cornerRadius = 2.5;
    e->layout().autoLayout = true;
    e->setFoldLines({{150, 0, 150, 200}});
    e->mPaperFormatName = CDDString("Letter");
    e->mLeftIndent = 4;
    e->mSkewLength = 1.25;
    e->mMargineInnerDiameter = 7;
    e->mIsWrap = seed == 0;
    // Pages come before the lines that use them: the getPage results below are dereferenced
    // without a check, so index 1 of the master pages and index 2 of the ordinary pages must
    // already exist.
    e->addMasterPageAt(-1);
    e->getPage(1, true)->rightMargin = 9;
    e->addPage(2, 0, 1);
    e->addPage(2, 0, -1);
    e->setMasterPageForPage(0, 0);
    e->getPage(2, false)->setComment(CDDString("third"));
    e->SetDocumentRotateOn90RelativeLabel(false, 1, false);
    e->AddLayoutGuideline(new CFTLayoutGuideline(kGuidelineVertical, 33.5), 1, false);
    auto *locked = new CFTLayoutGuideline(kGuidelineHorizontal, 10);
    locked->setLock(true);
    e->AddLayoutGuideline(locked, 0, true);

    auto *box = new TestBox(10, 20, 30, 40);
    box->label = QStringLiteral("front %1").arg(seed);
    box->SetAngle(0.5);
    box->setFlipY(true);
    box->SetStroked(true);
    box->SetLineWidth(2.5);
    box->SetFilled(true);
    const CDDColor fill(0.25f, 0.5f, 0.75f, 1);
    box->SetFillColor(&fill);
    box->SetHasShadow(true);
    box->SetWrapType(0);
    // The last two arguments pick the list: background or foreground, then master or ordinary
    // page. The four AddObject calls in this function fill all four combinations, so a list that
    // is lost or mixed up in the archive shows.
    e->AddObject(box, 0, false, false);
    // A group inside a group, with an angle on the inner one only, so nesting has to be rebuilt at
    // both levels.
    auto *inner = new CFTGroup(FTComponentList{new TestBox(1, 2, 3, 4), new TestBox(10, 2, 3, 4)});
    inner->SetAngle(0.25);
    e->AddObject(new CFTGroup(FTComponentList{new TestBox(50, 50, 10, 10), inner}), 0, true, false);
    e->AddObject(new TestBox(0, 0, 5, 5), 1, false, true);
    auto *field = new TestBox(5, 5, 20, 10);
    field->category = 131;
    e->AddObject(field, 0, true, true);
    e->getDefComponentBox()->SetLineWidth(3);
    const CDDColor textColour(0.5f, 0, 0, 1);
    e->getDefComponentText()->SetTextColor(&textColour);
    return e;
}

} // namespace

TEST(Project, AddAndDeleteDesignElements)
{
    CFTDocumentController root;
    auto *a = new CFTADocument, *b = new CFTADocument, *c = new CFTADocument;
    EXPECT_EQ(root.AddDocument(a), 0);
    EXPECT_EQ(root.AddDocument(b), 1);
    EXPECT_EQ(root.AddDocument(c), 2);
    // An element already in the list is refused with -1 and not added twice.
    EXPECT_EQ(root.AddDocument(a), -1);
    // Removing c leaves a and b and returns 1; removing a leaves b alone and returns 0. An element
    // that is no longer in the list gives -1.
    EXPECT_EQ(root.DeleteDocument(c), 1);
    EXPECT_EQ(root.DeleteDocument(a), 0);
    EXPECT_EQ(root.DeleteDocument(a), -1);
    // Removed elements are not destroyed but wait in keptDocuments. Adding a again puts it behind
    // b at index 1 and takes it out of the kept ones, which leaves only c there.
    EXPECT_EQ(root.keptDocuments.size(), 2u);
    EXPECT_EQ(root.AddDocument(a), 1);
    EXPECT_EQ(root.keptDocuments, std::vector<CFTCoreDoc *>{c});
}

TEST(Project, TwoDesignElementsRoundTripFieldByField)
{
    TestFactoryScope factory;
    CFTDocumentController project;
    project.AddDocument(richElement(0));
    project.AddDocument(richElement(1));
    // Index 1 is the last valid one for two elements, so reading must restore it unchanged rather
    // than clamp it.
    project.currentIndex = 1;
    const QVariantMap root = throughPropertyList(writeRoot([&](CDDArchive &a) { EXPECT_TRUE(project.Serialize(a)); }));

    CFTDocumentController back;
    CDDArchive archive = readingArchive(root);
    EXPECT_TRUE(back.Serialize(archive));
    EXPECT_TRUE(back.readReport().isClean());
    ASSERT_EQ(back.documents.size(), 2u);
    EXPECT_EQ(back.currentIndex, 1u);
    for (size_t i = 0; i < 2; ++i)
        expectElementsEqual(*project.documents[i], *back.documents[i], "element " + std::to_string(i));
}

TEST(Project, ElementSelectionAndCurrentPageClamp)
{
    CFTDocumentController project;
    for (int i = 0; i < 3; ++i) {
        auto *e = new CFTADocument;
        e->layout().ID = CDDString(QStringLiteral("E%1").arg(i));
        project.AddDocument(e);
    }
    QVariantMap root = writeRoot([&](CDDArchive &a) { project.Serialize(a); });
    // Far beyond the three elements, so reading all of them has to end at index 2.
    root.insert("Current Page Number", "7");

    // With an element index the project reads that element only, through a copy of the root.
    for (int index : {0, 1, 2}) {
        CFTDocumentController one;
        CDDArchive archive = readingArchive(root);
        // Set before the copy is made, so the index must survive copying the archive for the
        // single element to be the right one.
        archive.designElementIndex = index;
        CDDArchive copy = archive;
        one.Serialize(copy);
        ASSERT_EQ(one.documents.size(), 1u) << index;
        EXPECT_EQ(one.documents[0]->GetID().getData(), QStringLiteral("E%1").arg(index));
        EXPECT_EQ(one.currentIndex, 0u) << "clamped to the elements that exist";
    }
    CFTDocumentController beyond;
    CDDArchive archiveBeyond = readingArchive(root);
    // One past the last element. Reading still succeeds and leaves the list empty, so callers have
    // to check the list and not just the result.
    archiveBeyond.designElementIndex = 3;
    EXPECT_TRUE(beyond.Serialize(archiveBeyond));
    EXPECT_TRUE(beyond.documents.empty());

    CFTDocumentController all;
    CDDArchive archiveAll = readingArchive(root);
    all.Serialize(archiveAll);
    EXPECT_EQ(all.currentIndex, 2u);

    // A negative number has to end at 0 and must not wrap round to a huge unsigned index.
    root.insert("Current Page Number", "-4");
    CFTDocumentController negative;
    CDDArchive archiveNegative = readingArchive(root);
    negative.Serialize(archiveNegative);
    EXPECT_EQ(negative.currentIndex, 0u);

    // A root with no element list at all is not a failure either: the result is true with no
    // elements.
    QVariantMap noElements;
    noElements.insert("Current Page Number", "0");
    CFTDocumentController none;
    CDDArchive archiveNone = readingArchive(noElements);
    EXPECT_TRUE(none.Serialize(archiveNone));
    EXPECT_TRUE(none.documents.empty());
}

TEST(Project, ElementsAreReadWithTheDocumentsOwnVersion)
{
    // An element without a layout record: a version-478 document holds its record keys at the
    // element level, a newer one has none.
    QVariantMap element;
    element.insert("ID", "OLD");
    QVariantMap root;
    root.insert("Orbisette Pages", QVariantList{element});
    root.insert("Bundle Version", "478");

    CFTDocumentController project;
    CDDArchive archive(false, kPackageInMemory);
    // The root handed to Attach already holds version 478. The ID is found at the element level
    // only if that number reaches the element while it is read.
    archive.Attach(root);
    project.Serialize(archive);
    ASSERT_EQ(project.documents.size(), 1u);
    EXPECT_EQ(project.documents[0]->GetID().getData(), "OLD");
}

TEST(Project, ComponentsSeeTheDocumentsVersion)
{
    TestFactoryScope factory;
    CFTDocumentController source;
    auto *element = new CFTADocument;
    // One box sits inside a group and the other directly in a master page's background list, so
    // the version has to get through nesting as well as through the master lists.
    element->AddObject(new CFTGroup(FTComponentList{new TestBox}), 0, false, false);
    element->AddObject(new TestBox, 0, true, true);
    source.AddDocument(element);
    QVariantMap root = writeRoot([&](CDDArchive &a) { source.Serialize(a); });
    // Replaces the version writeRoot may have stored, so a readVersion of 478 can only come from
    // this root.
    root.insert("Bundle Version", "478");

    CFTDocumentController project;
    CDDArchive archive(false, kPackageInMemory);
    archive.Attach(root);
    project.Serialize(archive);
    ASSERT_EQ(project.documents.size(), 1u);
    auto *group = static_cast<CFTGroup *>(project.documents[0]->GetComponents(0, false, false).at(0));
    EXPECT_EQ(static_cast<TestBox *>(group->getComponents().at(0))->readVersion, 478);
    EXPECT_EQ(static_cast<TestBox *>(project.documents[0]->GetComponents(0, true, true).at(0))->readVersion, 478);
}

TEST(Project, ChangingTheCurrentElementAnnouncesAndPostsOnce)
{
    FakeLinks links;
    int posts = 0;
    QObject owner;
    NotificationCenter::defaultCenter()->addObserver(&owner, "FTDocViewBoundsMayBeChanged", &links.controller,
                                                     [&](const Notification &) { ++posts; });
    CFTDocumentController project;
    project.SetCurrentDocumentIndex(1);
    project.SetCurrentDocumentIndex(0);
    // The announcement reaches the controller during the call itself, whereas the bounds
    // notification is posted and counted after the drain. The two index changes share one post.
    EXPECT_EQ(links.controller.events.first(), "will currentDocument");
    lumora::test::drainEvents();
    EXPECT_EQ(posts, 1);
}

TEST(Project, TheProjectReportsWhatItsElementsLeftOut)
{
    TestFactoryScope factory;
    CFTDocumentController project;
    for (int i = 0; i < 2; ++i) {
        auto *e = new CFTADocument;
        e->AddObject(new TestBox, 0, false, false);
        project.AddDocument(e);
    }
    QVariantMap root = writeRoot([&](CDDArchive &a) { project.Serialize(a); });
    // toList() and toMap() return copies, so changing the inner record alone would leave root as
    // it was. Each level is taken out, changed and put back, from the component outwards to the
    // root.
    QVariantList elements = root.value("Orbisette Pages").toList();
    QVariantMap element = elements[1].toMap();
    QVariantList pages = element.value("Document Contents").toList();
    QVariantMap page = pages[0].toMap();
    QVariantList components = page.value("Components").toList();
    QVariantMap record = components[0].toMap();
    // No component is made for this class under the test factory, so the record is left out and
    // counted while its element is kept. Serialize still returns true.
    record.insert("Class ID", "Barcode");
    components[0] = record;
    page.insert("Components", components);
    pages[0] = page;
    element.insert("Document Contents", pages);
    elements[1] = element;
    root.insert("Orbisette Pages", elements);

    CFTDocumentController back;
    CDDArchive archive = readingArchive(root);
    EXPECT_TRUE(back.Serialize(archive));
    ASSERT_EQ(back.documents.size(), 2u);
    // The project's count is the sum over its elements: 0 + 1 = 1.
    EXPECT_EQ(back.readReport().droppedComponents, 1);
    EXPECT_EQ(back.documents[0]->readReport().droppedComponents, 0);
    EXPECT_EQ(back.documents[1]->readReport().droppedComponents, 1);
}

TEST(Project, CurrentPageCountsTheElementsOfTheFile)
{
    CFTDocumentController source;
    source.AddDocument(new CFTADocument);
    source.AddDocument(new CFTADocument);
    QVariantMap root = writeRoot([&](CDDArchive &a) { source.Serialize(a); });
    root.insert("Current Page Number", "9");
    // As the document layer reads: a default element first, removed after the reading.
    CFTDocumentController project;
    CFTCoreDoc *placeholder = new CFTADocument;
    project.AddDocument(placeholder);
    CDDArchive archive = readingArchive(root);
    project.Serialize(archive);
    project.DeleteDocument(placeholder);
    ASSERT_EQ(project.documents.size(), 2u);
    // The expected 1 is the last of the file's two elements, although the list held three while
    // the placeholder was still in it.
    EXPECT_EQ(project.currentIndex, 1u);
}
