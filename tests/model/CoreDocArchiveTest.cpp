/*
 * Checks how a CFTCoreDoc is written to a record and read back, including records in older forms
 * and records with spoiled components. A typical test writes a document, edits the resulting map
 * by hand, reads it into a second document and looks at the layout, fold lines, pages, styles or
 * read report. The bundle version passed to readingArchive decides how keys at the element level
 * are treated. Tests that read TestBox components keep a TestFactoryScope alive meanwhile, so that
 * the factory can make them.
 */
#include "ModelTestSupport.h"

#include "model/CFTADocument.h"
#include "model/CFTDefComponent.h"
#include "model/CFTGroup.h"
#include "model/FTFoldLines.h"

using namespace modeltest;

namespace {

// Returns what Serialize stores as a plain map, which a test can change before reading it again.
QVariantMap written(CFTCoreDoc &doc)
{
    return writeRoot([&](CDDArchive &a) { doc.Serialize(a); });
}

// The keys of an element that has neither a layout record nor fold lines nor pages: what
// documents of older versions hold at their element level.
QVariantMap oldElementLevel()
{
    // Numbers and flags are held as text. "FoldLine" is a mere flag here: it carries no
    // coordinates, so the reader has to work them out from the card size.
    QVariantMap level;
    level.insert("Document Type", "OrbisetteDisc");
    level.insert("Card Width", "300.000");
    level.insert("Card Height", "200.000");
    level.insert("Manufacturer", "Acme");
    level.insert("ID", "A-1");
    level.insert("Columns", "3");
    level.insert("CornerRadius", "4.000");
    level.insert("FoldLine", "YES");
    return level;
}

} // namespace

TEST(CoreDocArchive, LayoutRecordWritesOnlyWhatIsSet)
{
    CFTCoreDoc doc;
    const QVariantMap root = written(doc);
    const QVariantMap record = root.value("Predefined Layout").toMap();
    EXPECT_TRUE(record.contains("Columns") && record.contains("Is Ellipse"));
    // Values that are not set leave no key behind, so the reader has to supply them: further down,
    // the missing "AutoLayout" reads as false and the missing "Page Width" as 0.
    for (const char *key : {"Page Width", "Page Height", "CornerRadius", "TopMargin", "LeftMargin", "HSpace", "VSpace",
                            "InnerDiameterLarge", "OuterDiameter", "AutoLayout"})
        EXPECT_FALSE(record.contains(key)) << key;
    // A missing key would also give an empty map here, so this accepts both no record and an empty
    // one.
    EXPECT_TRUE(root.value("key_FoldLinesArray").toMap().isEmpty());

    CFTCoreDoc back;
    CDDArchive archive = readingArchive(root);
    back.Serialize(archive);
    EXPECT_FALSE(back.getLayout().autoLayout);
    EXPECT_EQ(back.getLayout().pageWidth, 0);
    // Even a record this sparse counts as a predefined layout.
    EXPECT_TRUE(back.hasPredefinedLayout());
}

TEST(CoreDocArchive, CustomLayoutStaysCustomThroughSaving)
{
    // A document whose layout record is under "Custom Layout" only.
    CFTCoreDoc plain;
    QVariantMap root = written(plain);
    // take() removes the record from root, which leaves the custom key inserted below as the one
    // place that holds a layout.
    QVariantMap record = root.take("Predefined Layout").toMap();
    record.insert("Manufacturer", "Own");
    record.insert("Columns", "2");
    root.insert("Custom Layout", record);

    CFTCoreDoc doc;
    CDDArchive archive = readingArchive(root);
    doc.Serialize(archive);
    ASSERT_TRUE(doc.hasCustomLayout());
    EXPECT_FALSE(doc.hasPredefinedLayout());

    // Saved: the record under both keys, so that readers that do not know the custom one
    // still find it. Read back: still custom, with its values.
    const QVariantMap saved = written(doc);
    EXPECT_EQ(saved.value("Custom Layout"), saved.value("Predefined Layout"));
    CFTCoreDoc back;
    // Both keys are present in this record, so the read shows that the custom one decides.
    CDDArchive again = readingArchive(saved);
    back.Serialize(again);
    EXPECT_TRUE(back.hasCustomLayout());
    EXPECT_EQ(back.getLayout().manufacturer.getData(), "Own");
    EXPECT_EQ(back.getLayout().columns, 2);

    // A predefined layout writes no custom record.
    EXPECT_FALSE(written(plain).contains("Custom Layout"));
}

TEST(CoreDocArchive, OlderDocumentsKeptTheLayoutRecordAtTheElementLevel)
{
    {
        CFTCoreDoc doc;
        // The same map is read as version 478 and then as 479. At 478 the element level itself
        // serves as the layout record.
        CDDArchive archive = readingArchive(oldElementLevel(), 478);
        doc.Serialize(archive);
        EXPECT_TRUE(doc.hasPredefinedLayout());
        EXPECT_EQ(doc.getLayout().manufacturer.getData(), "Acme");
        EXPECT_EQ(doc.getLayout().ID.getData(), "A-1");
        EXPECT_EQ(doc.getLayout().columns, 3);
        // "FoldLine" asked for one fold across the middle of a label 300 wide, 200 high.
        ASSERT_EQ(doc.getFoldLines().size(), 1u);
        // The fold stands at half the card width, 300 / 2 = 150, and runs from 0 to the card
        // height of 200.
        EXPECT_EQ(doc.getFoldLines()[0], (_foldLine{150, 0, 150, 200}));
    }
    {
        CFTCoreDoc doc;
        // At 479 the same keys no longer count as a layout. The document gets placeholder names
        // and automatic layout instead, and the "FoldLine" flag has no effect.
        CDDArchive archive = readingArchive(oldElementLevel(), 479);
        doc.Serialize(archive);
        EXPECT_FALSE(doc.hasPredefinedLayout());
        EXPECT_EQ(doc.getLayout().ID.getData(), "No Name");
        EXPECT_EQ(doc.getLayout().description.getData(), "Created by older version");
        EXPECT_EQ(doc.getLayout().manufacturer.getData(), "Custom Layout");
        EXPECT_TRUE(doc.getLayout().autoLayout);
        EXPECT_TRUE(doc.getFoldLines().empty());
    }
}

TEST(CoreDocArchive, FoldLinesWithAllCoordinatesZeroAreNone)
{
    CFTCoreDoc doc;
    // A line is dropped when all four numbers are zero. The second line has zeros too, but its
    // other coordinates keep it.
    doc.setFoldLines({{0, 0, 0, 0}, {10, 0, 10, 50}});
    QVariantMap root = written(doc);
    CFTCoreDoc back;
    CDDArchive archive = readingArchive(root);
    back.Serialize(archive);
    ASSERT_EQ(back.getFoldLines().size(), 1u);
    EXPECT_EQ(back.getFoldLines()[0], (_foldLine{10, 0, 10, 50}));
}

// Fold lines of the older form that nothing converts are lost on the next save: the reading
// must not call itself clean.
TEST(CoreDocArchive, UnconvertedOlderFoldLinesAreReported)
{
    // The calculator is a setting outside the document, so the previous one is kept and put back
    // right after the read. Null means that nothing can convert older fold lines.
    const FTOldFoldLinesCalculator previous = FTSetOldFoldLinesCalculator(nullptr);
    CFTCoreDoc doc;
    QVariantMap root = written(doc);
    const QVariantMap fold{{QStringLiteral("key_PredefFoldSize"), QStringLiteral("12")},
                           {QStringLiteral("key_PredefFoldPosition"), QStringLiteral("40")}};
    // An older fold line is a size and a position listed under a side, not a pair of end points,
    // so it needs converting before it can be used.
    root.insert(QString::fromLatin1(key_FoldLinesArray),
                QVariantMap{{QString::fromLatin1(key_FoldLineLeft), QVariantList{fold}}});
    CFTCoreDoc back;
    CDDArchive archive = readingArchive(root);
    back.Serialize(archive);
    FTSetOldFoldLinesCalculator(previous);
    EXPECT_TRUE(back.getFoldLines().empty());
    EXPECT_FALSE(back.readReport().isClean());
    EXPECT_EQ(back.readReport().messages.size(), 1);
}

TEST(CoreDocArchive, OlderFrontAndBackSides)
{
    TestFactoryScope factory;
    // Builds a side in the older form: the box is written through a child archive, and the
    // resulting dictionary becomes the single entry of the side's component list.
    auto sideWith = [](const QString &label) {
        TestBox box;
        box.label = label;
        CDDArchive root(true, kPackageInMemory);
        // The child is given a pointer to root, which is declared first and therefore outlives it.
        CDDArchive child(&root, &box, static_cast<FTComponentList *>(nullptr));
        QVariantMap side;
        side.insert("Components", QVariantList{child.dictionary()});
        return side;
    };
    QVariantMap both;
    both.insert("Front Side", sideWith("front"));
    both.insert("Back Side", sideWith("back"));
    QVariantMap backOnly;
    backOnly.insert("Back Side", sideWith("back"));

    CFTCoreDoc a;
    CDDArchive archiveA = readingArchive(both);
    a.Serialize(archiveA);
    // ASSERT, because the next line takes the first component of page 1 and needs that page to
    // exist.
    ASSERT_EQ(a.getSidesCount(false), 2);
    EXPECT_EQ(static_cast<TestBox *>(a.GetComponents(1, false, false).front())->label, "back");

    CFTCoreDoc b;
    CDDArchive archiveB = readingArchive(backOnly);
    // The missing front is filled with an empty page so that the back side keeps page index 1, as
    // it has when both sides are present.
    b.Serialize(archiveB);
    ASSERT_EQ(b.getSidesCount(false), 2) << "an empty front page and the back side";
    EXPECT_TRUE(b.GetComponents(0, false, false).empty());
    ASSERT_EQ(b.GetComponents(1, false, false).size(), 1u);
    EXPECT_EQ(static_cast<TestBox *>(b.GetComponents(1, false, false).front())->label, "back");

    CFTCoreDoc c;
    CDDArchive archiveC = readingArchive(QVariantMap());
    c.Serialize(archiveC);
    EXPECT_EQ(c.getSidesCount(false), 1) << "an element never ends without a page";
}

TEST(CoreDocArchive, DroppedComponentsAreReportedAndTheRestIsRead)
{
    TestFactoryScope factory;
    CFTCoreDoc doc;
    for (int i = 0; i < 3; ++i)
        doc.AddObject(new TestBox(i * 20, 0, 10, 10), 0, false, false);
    QVariantMap root = written(doc);
    // Qt's toList() and toMap() hand out copies. A changed component therefore has to be put back
    // into its list, the list into the page, the page into the pages, and those into root, or the
    // change would be lost.
    QVariantList pages = root.value("Document Contents").toList();
    QVariantMap page = pages[0].toMap();
    QVariantList components = page.value("Components").toList();
    QVariantMap unknown = components[0].toMap();
    // Two of the three records are spoiled in different ways: the first names a class this factory
    // cannot make, the third is marked as broken. The middle one has to survive its neighbours.
    unknown.insert("Class ID", "Table");
    components[0] = unknown;
    QVariantMap broken = components[2].toMap();
    broken.insert("Test Broken", "YES");
    components[2] = broken;
    page.insert("Components", components);
    pages[0] = page;
    root.insert("Document Contents", pages);

    CFTCoreDoc back;
    CDDArchive archive = readingArchive(root);
    // Serialize still answers true: dropped components show up in the report and do not fail the
    // whole read.
    EXPECT_TRUE(back.Serialize(archive));
    EXPECT_EQ(back.GetComponents(0, false, false).size(), 1u);
    EXPECT_EQ(back.readReport().droppedComponents, 2);
    // The message quotes the number that the name "Table" is mapped to, not the name.
    EXPECT_TRUE(back.readReport().messages.contains("Unknown nClassID (=20)"));
}

TEST(CoreDocArchive, SerializeComponentsOfAnEmptyList)
{
    CDDArchive archive(true, kPackageInMemory);
    FTComponentList empty;
    EXPECT_TRUE(CFTCoreDoc::SerializeComponents(archive, &empty));
    EXPECT_FALSE(archive.dictionary().contains("Components"));
    // The same archive is switched to reading. Its dictionary has no "Components" key, which has
    // to read as success with an empty list.
    archive.storing = false;
    EXPECT_TRUE(CFTCoreDoc::SerializeComponents(archive, &empty));
    EXPECT_TRUE(empty.empty());
}

TEST(CoreDocArchive, DefaultStylesRoundTrip)
{
    CFTCoreDoc doc;
    CFTDefComponentBox *box = doc.getDefComponentBox();
    const CDDColor green(0, 1, 0, 1);
    box->SetLineStyle(3);
    // As with components, setting a line style turns stroking on, so the style read back should be
    // stroked as well.
    EXPECT_TRUE(box->IsStroked());
    box->SetStrokeColor(&green);
    CFTDefComponentText *text = doc.getDefComponentText();
    const CDDColor blue(0, 0, 1, 1);
    text->SetTextColor(&blue);
    text->SetAlignment(kTextAlignmentRight);
    text->SetShadow(true);
    text->SetFont(QFont(QStringLiteral("DejaVu Serif"), 17));
    CFTCoreDoc back;
    // Going through a property list checks the values in the form that list gives back, not just
    // as they were in memory.
    CDDArchive archive = readingArchive(throughPropertyList(written(doc)));
    back.Serialize(archive);
    expectElementsEqual(doc, back, "default styles");
    EXPECT_EQ(back.getDefComponentText()->GetFont(nullptr).family(), "DejaVu Serif");
    EXPECT_EQ(back.getDefComponentBox()->GetLineStyle(), 3);

    // Without "Text Color" the text colour is the "Color".
    QVariantMap style;
    style.insert("Color", "1, 0, 0, 1");
    // Read directly from a style map that has just "Color", whose four numbers are red, green,
    // blue and alpha.
    CFTDefComponentText fromOld;
    CDDArchive oldArchive = readingArchive(style);
    fromOld.Serialize(oldArchive, nullptr);
    EXPECT_EQ(fromOld.GetTextColor()->getData(), QColor::fromRgbF(1, 0, 0, 1));
}

TEST(CoreDocArchive, CopyOfAPageThroughAnInMemoryArchiveIsEqual)
{
    TestFactoryScope factory;
    CFTADocument doc;
    doc.setMasterPageForPage(0, 0);
    CFTCoreDoc::ftSide *page = doc.getPage(0, false);
    auto *box = new TestBox(5, 6, 70, 80);
    box->SetHasShadow(true);
    box->label = QStringLiteral("shadowed");
    // The box goes into one list and the group into the other, so the comparison covers both lists
    // as well as children nested in a group.
    doc.AddObject(box, 0, false, false);
    doc.AddObject(new CFTGroup(FTComponentList{new TestBox(1, 1, 2, 2), new TestBox(4, 4, 2, 2)}), 0, true, false);
    doc.AddLayoutGuideline(new CFTLayoutGuideline(kGuidelineHorizontal, 12.5), 0, false);
    page->note = CDDString("n");
    page->orientation = 1;
    std::unique_ptr<CFTCoreDoc::ftSide> copy(page->clone());
    expectSidesEqual(doc, page, doc, copy.get(), "clone");
    // The clone belongs to no document, and deleting the side does not delete what it holds. The
    // test therefore frees the components and guidelines itself, before the unique_ptr frees the
    // side.
    for (CFTComponent *c : copy->foreground)
        delete c;
    for (CFTComponent *c : copy->background)
        delete c;
    for (CFTLayoutGuideline *g : copy->guidelines)
        delete g;
}
