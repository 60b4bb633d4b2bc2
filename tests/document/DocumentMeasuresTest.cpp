/*
 * Checks a document's measures and its list of design elements, mostly through key-value access,
 * and what undo makes of them. Changes made within one event form a single undo step and send each
 * notice once, so the tests drain the event queue before they count either. Changing the page size
 * also moves the content, so box positions serve as a second witness next to the measures.
 */
#include "DocumentTestSupport.h"

#include "common/TestSupport.h"
#include "platform/NotificationCenter.h"

using namespace documenttest;

using MeasuresTest = DocumentTest;

TEST_F(MeasuresTest, NewProjectIsOneDiscLabelWithNothingToUndo)
{
    CADocument document;
    ASSERT_EQ(document.designElementsCount(), 1u);
    // A number here, not an empty value: a new project already has its type.
    EXPECT_EQ(document.documentType(), QVariant(3));
    EXPECT_EQ(document.currentDesignElementIndex(), 0);
    EXPECT_TRUE(document.isShowLayoutElements());
    EXPECT_EQ(document.saveMode(), 0);
    EXPECT_FALSE(document.undoManager()->canUndo());
    EXPECT_FALSE(document.isDocumentEdited());
    // The shape comes from the formats database.
    EXPECT_DOUBLE_EQ(document.getWidth(), 330);
    EXPECT_EQ(document.layoutID(), QVariant(QStringLiteral("CD Label")));
    // Indices outside the project are refused.
    EXPECT_FALSE(document.setCurrentDesignElementIndex(1));
    EXPECT_FALSE(document.setCurrentDesignElementIndex(-1));
    // Asking for an element past the end gives null, so callers must check the result before using
    // it.
    EXPECT_EQ(document.designByIndex(1), nullptr);
}

TEST_F(MeasuresTest, OuterDiameterChangesWithUndoAndRedo)
{
    CADocument document;
    FakeWindowController window;
    document.addWindowController(&window);
    QObject owner;
    QStringList notices;
    for (const char *name : {"FTDocViewBoundsMayBeChanged", "FTMaybeChangeTextWrapping"})
        NotificationCenter::defaultCenter()->addObserver(&owner, QString::fromLatin1(name),
                                                         static_cast<FTWindowControllerLink *>(&window),
                                                         [&notices](const Notification &n) { notices << n.name; });
    // The page shrinks by 30, half of it on each side, so the box moves from 100 to 85 and is back
    // at 100 after undo.
    auto *box = addBox(document.ftDocument(), 100, 100, 10, 10);
    document.setValueForKey(300.0, QStringLiteral("outerDiameter"));
    // A second measure in the same event keeps the first name.
    document.setValueForKey(false, QStringLiteral("marginCauseTextWrap")); // "Set Text Wrap" on its own
    document.setValueForKey(5.0, QStringLiteral("cornerRadius"));
    // Ends the event: only now are the three changes closed into one undo step and the collected
    // notices delivered.
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(document.getWidth(), 300);
    EXPECT_DOUBLE_EQ(document.getHeight(), 300);
    EXPECT_DOUBLE_EQ(box->GetOriginX(), 85); // the content stays centred
    // The notices of one event reach the window once each.
    EXPECT_EQ(notices.size(), 2);
    EXPECT_TRUE(notices.contains(QStringLiteral("FTMaybeChangeTextWrapping")));
    EXPECT_EQ(document.undoManager()->undoCount(), 1);
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("Change Document Size"));
    EXPECT_TRUE(document.isDocumentEdited());

    // One undo must take back all three values, including the text wrap flag, which had a name of
    // its own.
    document.undoManager()->undo();
    EXPECT_DOUBLE_EQ(document.valueForKey(QStringLiteral("outerDiameter")).toDouble(), 330);
    EXPECT_DOUBLE_EQ(document.getWidth(), 330);
    EXPECT_DOUBLE_EQ(document.getHeight(), 330);
    EXPECT_DOUBLE_EQ(document.valueForKey(QStringLiteral("cornerRadius")).toDouble(), 0);
    EXPECT_EQ(document.valueForKey(QStringLiteral("marginCauseTextWrap")), QVariant(true));
    EXPECT_DOUBLE_EQ(box->GetOriginX(), 100);
    EXPECT_EQ(document.undoManager()->redoActionName(), QStringLiteral("Change Document Size"));
    // Undoing the only step also makes the document count as unedited again.
    EXPECT_FALSE(document.isDocumentEdited());
    document.undoManager()->redo();
    EXPECT_DOUBLE_EQ(document.getWidth(), 300);

    // The same value again registers nothing.
    const int steps = document.undoManager()->undoCount();
    // Undo and redo send notices of their own. They are delivered and thrown away first, so that
    // what is counted afterwards comes from the repeated value alone.
    lumora::test::drainEvents();
    notices.clear();
    document.setValueForKey(300.0, QStringLiteral("outerDiameter"));
    lumora::test::drainEvents();
    EXPECT_EQ(document.undoManager()->undoCount(), steps);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(MeasuresTest, MarginsApplyOnlyWithAHole)
{
    CADocument document;
    EXPECT_DOUBLE_EQ(document.valueForKey(QStringLiteral("margineInnerDiameter")).toDouble(), 5);
    // An inner diameter of 0 means a disc without a hole, and the outer margin then answers with a
    // marker instead of a number.
    document.setValueForKey(0.0, QStringLiteral("innerDiameter"));
    const QVariant margin = document.valueForKey(QStringLiteral("margineOuterDiameter"));
    EXPECT_TRUE(kv::isMarker(margin, KeyValueMarker::NotApplicable));
    // Writing where the margin does not apply changes nothing.
    document.setValueForKey(9.0, QStringLiteral("margineOuterDiameter"));
    // Read straight from the field, because the key gives only the marker while there is no hole.
    // The stored 5 has to survive the refused write.
    EXPECT_DOUBLE_EQ(static_cast<CFTADocument *>(document.ftDocument())->mMargineOuterDiameter, 5);
    document.undoManager()->undo();
    document.setDocumentType(25);
    EXPECT_DOUBLE_EQ(document.valueForKey(QStringLiteral("margineOuterDiameter")).toDouble(), 0);
}

TEST_F(MeasuresTest, FoldLineSizeMovesTheLines)
{
    struct Case
    {
        std::vector<_foldLine> lines;
        double size;
        std::vector<_foldLine> expected;
    };
    // Two lines keep their middle: 100 and 140 centre on 120, so size 50 puts them at 95 and 145.
    // A single line has no partner, and the size is simply its x, so it moves from 30 to 50.
    const Case cases[] = {
        {{{100, 0, 100, 50}, {140, 0, 140, 50}}, 50, {{95, 0, 95, 50}, {145, 0, 145, 50}}},
        {{{30, 0, 30, 50}}, 50, {{50, 0, 50, 50}}},
    };
    for (const Case &c : cases) {
        CADocument document;
        document.setFoldLines(c.lines);
        document.setValueForKey(c.size, QStringLiteral("sizeOfFoldLine"));
        EXPECT_EQ(*document.getFoldLines(), c.expected);
        EXPECT_DOUBLE_EQ(document.valueForKey(QStringLiteral("sizeOfFoldLine")).toDouble(), c.size);
        // One undo returns to the lines handed to setFoldLines, not to whatever the document had
        // before them.
        document.undoManager()->undo();
        EXPECT_EQ(*document.getFoldLines(), c.lines);
    }
    CADocument three;
    three.setFoldLines({{1, 0, 1, 1}, {2, 0, 2, 1}, {3, 0, 3, 1}});
    // With three lines there is no single distance to report, so the value is invalid.
    EXPECT_FALSE(three.valueForKey(QStringLiteral("sizeOfFoldLine")).isValid());
}

TEST_F(MeasuresTest, WidthMovesEveryComponentOfTheElementOnly)
{
    CADocument document;
    CFTCoreDoc *element = document.ftDocument();
    element->setDocumentSizeX(100, 0, false);
    auto *front = addBox(element, 10, 10, 5, 5);
    auto *back = addBox(element, 20, 10, 5, 5, 0, true);
    // One box lies on the front, one on the back and one on the master page, to show that the
    // shift covers all of them.
    auto *master = addBox(element, 30, 10, 5, 5, 0, false, true);
    auto *other = new CFTADocument();
    document.addDesignElement(other);
    auto *elsewhere = addBox(other, 40, 10, 5, 5);

    // The page grows by 20 and the content moves by half of that, 10, to stay centred. It is
    // moved, not scaled, and the box in the other element stays at 40.
    document.setWidth(120);
    EXPECT_DOUBLE_EQ(document.getWidth(), 120);
    EXPECT_DOUBLE_EQ(front->GetOriginX(), 20);
    EXPECT_DOUBLE_EQ(back->GetOriginX(), 30);
    EXPECT_DOUBLE_EQ(master->GetOriginX(), 40);
    EXPECT_DOUBLE_EQ(elsewhere->GetOriginX(), 40);
    EXPECT_DOUBLE_EQ(front->GetSizeX(), 5);
}

TEST_F(MeasuresTest, DesignElementsAreAddedDeletedAndKept)
{
    CADocument document;
    auto *second = new CFTADocument();
    auto *third = new CFTADocument();
    third->setDocumentType(10);
    EXPECT_EQ(document.addDesignElement(second), 1);
    EXPECT_EQ(document.addDesignElement(third), 2);
    // An element already in the project is refused, as is null. The answer is otherwise the index
    // of the new element.
    EXPECT_EQ(document.addDesignElement(second), -1);
    EXPECT_EQ(document.addDesignElement(nullptr), -1);
    EXPECT_EQ(document.deleteDesignElement(third), 1);
    EXPECT_EQ(document.deleteDesignElement(third), -1);
    // The element deleted above is added again, so deleting takes it out of the project without
    // destroying it.
    EXPECT_EQ(document.addDesignElement(third), 2);
    ASSERT_TRUE(document.setCurrentDesignElementIndex(2));
    // The current element is the one that stays. It was third, so it moves to index 0 and the
    // current index has to follow.
    document.deleteAllDesignElements();
    ASSERT_EQ(document.designElementsCount(), 1u);
    EXPECT_EQ(document.designByIndex(0), third);
    EXPECT_EQ(document.currentDesignElementIndex(), 0);
    // The elements taken out are held here rather than freed, so pointers to them stay usable.
    EXPECT_EQ(document.ftDocumentController()->keptDocuments.size(), 2u);
}
