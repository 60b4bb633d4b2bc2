/*
 * Links text boxes into chains so that one text flows from box to box, and checks the flow, the
 * links and the drawn result. Most tests start from the same three-box chain and then change it,
 * write it to archive records or undo a change. Reading has to rebuild the links from the ids that
 * the records hold, so the tests shuffle the records, leave some out or give them contradictory
 * ids. After reading, boxes are mostly told apart by their x position, because their place in the
 * list depends on the order of the records.
 */
#include "ComponentsTestSupport.h"

#include "model/CFTGroup.h"
#include "model/CFTTextExt.h"
#include "platform/UndoManager.h"

#include <QTextDocument>

#include <algorithm>

using namespace componentstest;

namespace {

// Long enough that three boxes of vertical text cannot show it to the end, which the overflow test
// depends on.
const QString kText = QStringLiteral(
    "One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
    "seventeen eighteen nineteen twenty twentyone twentytwo twentythree twentyfour twentyfive twentysix "
    "twentyseven twentyeight twentynine thirty thirtyone thirtytwo thirtythree thirtyfour thirtyfive");

// Three boxes 120 x 40 at x 0, 200, 400, linked in that order, the text in the first.
struct Chain
{
    // The vector owns the boxes; operator[] lends plain pointers, which stop being valid once an
    // entry is reset.
    std::vector<std::unique_ptr<CFTTextExt>> boxes;
    Chain()
    {
        for (int i = 0; i < 3; ++i)
            boxes.push_back(std::make_unique<CFTTextExt>(i * 200.0, 0, 120, 40));
        boxes[0]->SetString(CDDString(kText));
        // The text is set before linking, so the boxes that join take up text that is already
        // there. The second argument is the position the new box gets in the chain.
        EXPECT_TRUE(boxes[1]->insertIntoChain(boxes[0].get(), 1, nullptr));
        EXPECT_TRUE(boxes[2]->insertIntoChain(boxes[1].get(), 2, nullptr));
    }
    CFTTextExt *operator[](int i) const { return boxes[size_t(i)].get(); }
};

// Writes the components as one array of records of one archive, and reads them back in the
// order given (indexes into the written list).
std::vector<std::unique_ptr<CFTComponent>> writeAndRead(const FTComponentList &written, const std::vector<int> &order,
                                                        FTComponentList *partial = nullptr)
{
    ComponentClassesScope classes;
    CDDArchive root(true, kPackageInMemory);
    QVariantList records;
    for (CFTComponent *c : written) {
        // A partial list tells the writer which boxes go along, so that a chain can be cut down to
        // them. With null the chain is written with its links as they are.
        CDDArchive child(&root, c, partial);
        records << child.dictionary();
    }
    // The shuffle comes after writing, so the links inside the records stay the same and just
    // their places in the array change.
    QVariantList reordered;
    for (int i : order)
        reordered << records.at(i);
    QVariantMap top;
    top.insert(QStringLiteral("Components"), reordered);
    CDDArchive reading = modeltest::readingArchive(modeltest::throughPropertyList(top));
    CDDArchive array(&reading, -1);
    EXPECT_TRUE(reading.GetData("Components", array));
    FTComponentList list;
    for (int i = 0; i < array.countObjectsInArray(); ++i)
        CFTComponent::SerializeFromArchive(CDDArchive(&array, i), &list, nullptr);
    std::vector<std::unique_ptr<CFTComponent>> owned;
    // Components are collected from the list and not from the return value, because a record can
    // yield several. The list holds plain pointers, and owned takes them over.
    for (CFTComponent *c : list)
        owned.emplace_back(c);
    return owned;
}

// Exact comparison works because the tests place the boxes at whole numbers. The result is null
// when nothing sits at x, or when the component found there is of another class.
CFTTextExt *boxAt(const std::vector<std::unique_ptr<CFTComponent>> &list, double x)
{
    for (const auto &c : list)
        if (c->GetOriginX() == x)
            return dynamic_cast<CFTTextExt *>(c.get());
    return nullptr;
}

} // namespace

TEST(CFTTextExt, TextFlowsThroughTheChain)
{
    Chain chain;
    EXPECT_EQ(chain[0]->textExtCount(), 3);
    EXPECT_EQ(chain[2]->textExtIndex(), 2);
    EXPECT_EQ(chain[1]->prevTextExt(), chain[0]);
    EXPECT_EQ(chain[1]->nextTextExt(), chain[2]);
    EXPECT_EQ(chain[0]->prevTextExt(), nullptr);
    EXPECT_EQ(chain[2]->nextTextExt(), nullptr);
    // kNotFound is accepted as an index and gives null.
    EXPECT_EQ(chain[0]->textExtAtIndex(CFTTextExt::kNotFound), nullptr);
    // The ranges have to join without a gap or an overlap: if the first box shows characters 0 to
    // 29, the second starts at 30.
    const CCTextRange first = chain[0]->shownCharacters(), second = chain[1]->shownCharacters();
    EXPECT_GT(first.length, 0);
    EXPECT_EQ(second.location, first.end());
    EXPECT_GT(second.length, 0);
    EXPECT_EQ(chain[2]->chainText(), kText);
    // Each box draws its part of the text.
    const QImage image = render(560, 60, [&](CDDDrawer &d) {
        for (int i = 0; i < 3; ++i)
            chain[i]->Draw(&d, false, false, true);
    });
    // Dark pixels are counted inside each box's own area, for box 1 the columns 200 to 319, so
    // text drawn in the wrong place does not count for it.
    for (int i = 0; i < 3; ++i) {
        int dark = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = i * 200; x < i * 200 + 120; ++x)
                dark += isDark(image.pixelColor(x, y));
        EXPECT_GT(dark, 20) << i;
    }
    // A box of the chain cannot join its own chain again; a box in a longer chain cannot join
    // another.
    EXPECT_FALSE(chain[0]->insertIntoChain(chain[2], 3, nullptr));
    CFTTextExt alone(0, 300, 100, 40);
    EXPECT_FALSE(chain[1]->insertIntoChain(&alone, 1, nullptr));
    // Ports: in-port at the left edge 1/6 down, out-port at the right edge 5/6 down.
    EXPECT_EQ(chain[1]->PickMyDot(200, 40.0 / 6, 4), CFTTextExt::kInPort);
    EXPECT_EQ(chain[1]->PickMyDot(320, 40.0 * 5 / 6, 4), CFTTextExt::kOutPort);
}

TEST(CFTTextExt, ChainReadsBackInAnyOrder)
{
    Chain chain;
    const FTComponentList written{chain[0], chain[1], chain[2]};
    std::vector<int> order{0, 1, 2};
    // Starting from the sorted order, next_permutation runs through the 6 orders of three records
    // and returns false after the last. The do loop also tests the unshuffled order.
    do {
        const auto read = writeAndRead(written, order);
        ASSERT_EQ(read.size(), 3u);
        CFTTextExt *a = boxAt(read, 0), *b = boxAt(read, 200), *c = boxAt(read, 400);
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(a->nextTextExt(), b) << order[0] << order[1] << order[2];
        EXPECT_EQ(b->nextTextExt(), c) << order[0] << order[1] << order[2];
        EXPECT_EQ(c->textExtIndex(), 2);
        EXPECT_EQ(a->chainText(), kText);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(CFTTextExt, VerticalChainReadsBackFlowsFromBoxToBoxAndMarksItsOverflow)
{
    Chain chain;
    for (int i = 0; i < 3; ++i)
        chain[i]->SetVerticalForms(true);
    // The last box comes first in the array, so it is read before the boxes whose text it
    // continues.
    const auto read = writeAndRead({chain[0], chain[1], chain[2]}, {2, 0, 1});
    ASSERT_EQ(read.size(), 3u);
    CFTTextExt *boxes[] = {boxAt(read, 0), boxAt(read, 200), boxAt(read, 400)};
    for (CFTTextExt *box : boxes) {
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->IsVerticalForms());
    }
    const QImage text = render(560, 60, [&](CDDDrawer &d) {
        for (CFTTextExt *box : boxes)
            box->Draw(&d, false, false, true);
    });
    // Each box goes on where the one before it ended; the text is longer than the three.
    const CCVerticalTextFrame::Frame *frames[3];
    for (int i = 0; i < 3; ++i) {
        frames[i] = boxes[i]->block().verticalFrame();
        ASSERT_TRUE(frames[i]) << i;
        // Both numbers are positions in the whole text: visibleLength is where this box's text
        // ends, not a count for this box. If box 0 ends at 12, box 1 has to start at 12.
        EXPECT_EQ(frames[i]->start, i ? frames[i - 1]->visibleLength : 0) << i;
        EXPECT_GT(frames[i]->visibleLength, frames[i]->start) << i;
        int dark = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = i * 200; x < i * 200 + 120; ++x)
                dark += isDark(text.pixelColor(x, y));
        EXPECT_GT(dark, 20) << i;
    }
    // Text has to be left over after the last box, or there would be no overflow to mark below.
    EXPECT_LT(frames[2]->visibleLength, int(kText.size()));
    // Only the last box's selection shows the overflow mark, over its bottom right corner.
    auto redNear = [](const QImage &image, QPoint at) {
        int n = 0;
        for (int y = at.y() - 6; y <= at.y() + 6; ++y)
            for (int x = at.x() - 6; x <= at.x() + 6; ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        return n;
    };
    const QImage selection = render(560, 60, [&](CDDDrawer &d) {
        for (CFTTextExt *box : boxes)
            box->DrawSelection(&d, nullptr);
    });
    EXPECT_EQ(redNear(selection, {120, 40}), 0);
    EXPECT_EQ(redNear(selection, {320, 40}), 0);
    EXPECT_GT(redNear(selection, {520, 40}), 5);
}

TEST(CFTTextExt, CopyingPartOfAChain)
{
    // The same checks run for both directions, on a fresh chain each time so that the settings of
    // one pass do not carry over.
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        Chain chain;
        if (vertical) {
            for (int i = 0; i < 3; ++i) {
                chain[i]->SetVerticalForms(true);
                chain[i]->SetInsetOffset(5);
            }
        }
        // Taken from the full chain before copying; the expected text of both copies is cut from
        // this position.
        const int secondStart = chain[1]->shownCharacters().location;
        // A vertical box starts where the columns of the box before it ended.
        if (vertical) {
            ASSERT_TRUE(chain[1]->block().verticalFrame());
            EXPECT_EQ(secondStart, chain[1]->block().verticalFrame()->start);
            EXPECT_EQ(chain[0]->shownCharacters().end(), secondStart);
        }
        EXPECT_GT(secondStart, 0);
        // Boxes 2 and 3: a chain of two whose text starts at box 2's first character.
        FTComponentList selection{chain[1], chain[2]};
        // The same list says what is written and what the selection is. The first box is missing
        // from it, so the link back to that box and the text it showed are left out.
        auto read = writeAndRead(selection, {0, 1}, &selection);
        ASSERT_EQ(read.size(), 2u);
        CFTTextExt *b = boxAt(read, 200), *c = boxAt(read, 400);
        ASSERT_TRUE(b && c);
        EXPECT_EQ(b->nextTextExt(), c);
        EXPECT_EQ(b->textExtCount(), 2);
        EXPECT_EQ(b->chainText(), kText.mid(secondStart));
        // Only the middle box: one box with the text from its first character to the end.
        FTComponentList middle{chain[1]};
        // This assignment destroys the components of the first copy, so b and c must not be used
        // from here on.
        read = writeAndRead(middle, {0}, &middle);
        ASSERT_EQ(read.size(), 1u);
        auto *single = dynamic_cast<CFTTextExt *>(read[0].get());
        ASSERT_TRUE(single);
        // Both neighbours are outside the selection, so neither link survives.
        EXPECT_EQ(single->textExtCount(), 1);
        EXPECT_EQ(single->chainText(), kText.mid(secondStart));
    }
}

TEST(CFTTextExt, DeletingTheMiddleBoxAndUndo)
{
    Chain chain;
    UndoManager undo;
    // Grouping by event is off, so the test opens and closes the group itself and the removal
    // becomes one undo step.
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    chain[1]->removeFromChain(&undo);
    undo.endUndoGrouping();
    EXPECT_EQ(chain[0]->nextTextExt(), chain[2]);
    // The last box takes over the text from where the first one ends, so removing the middle box
    // loses no characters between them.
    EXPECT_EQ(chain[2]->shownCharacters().location, chain[0]->shownCharacters().end());
    // Outside the chain the box has no layout manager. Undo has to bring back both links and the
    // box's share of the text.
    EXPECT_EQ(chain[1]->layoutManager(), nullptr);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("UNCONNECT_TEXT_EXT"));
    undo.undo();
    EXPECT_EQ(chain[0]->nextTextExt(), chain[1]);
    EXPECT_EQ(chain[1]->nextTextExt(), chain[2]);
    EXPECT_EQ(chain[1]->shownCharacters().location, chain[0]->shownCharacters().end());
    undo.redo();
    EXPECT_EQ(chain[0]->nextTextExt(), chain[2]);
}

TEST(CFTTextExt, AnUndoStepNeverCallsIntoABoxThatIsGone)
{
    Chain chain;
    UndoManager undo;
    undo.setGroupsByEvent(false);
    chain[1]->removeFromChain(&undo);
    ASSERT_TRUE(undo.canUndo());
    // Destroying the box leaves a null entry, so chain[1] must not be dereferenced after this.
    chain.boxes[1].reset();
    EXPECT_FALSE(undo.canUndo()) << "the gone box's step must be dropped, not left to run";
    // With no step left the undo changes nothing, and the two remaining boxes stay linked.
    undo.undo();
    EXPECT_EQ(chain[0]->nextTextExt(), chain[2]);
}

TEST(CFTTextExt, CraftedLinksAreRefused)
{
    CFTTextExt box(0, 0, 100, 40);
    box.SetString(CDDString("text"));
    // A record made by the writer is the template, so the cases differ in nothing but ids and
    // bounds.
    const QVariantMap plain = recordOf(box);
    // An id of 0 as prev or next stands for no neighbour on that side.
    auto record = [&](unsigned id, unsigned prev, unsigned next, double x) {
        QVariantMap r = plain;
        r.insert(QStringLiteral("Extended Text ID"), QString::number(id));
        r.insert(QStringLiteral("Previous Extended Text ID"), QString::number(prev));
        r.insert(QStringLiteral("Next Extended Text ID"), QString::number(next));
        r.insert(QStringLiteral("Bounds"), QStringLiteral("{{%1, 0}, {100, 40}}").arg(x));
        return r;
    };
    struct Case
    {
        const char *what;
        QVariantList records;
        int chains; // boxes that head a chain after reading
    };
    // A link is made when both ends name each other and it closes no loop. In the two-box cycle
    // one link is made and the one back is refused, which leaves one head. With duplicate numbers
    // one of the two boxes numbered 2 joins box 1 and the other stays alone, so three boxes give
    // two heads.
    const Case cases[] = {
        {"self link", {record(1, 1, 1, 0)}, 1},
        {"two-box cycle", {record(1, 2, 2, 0), record(2, 1, 1, 100)}, 1},
        {"three-box cycle", {record(1, 3, 2, 0), record(2, 1, 3, 100), record(3, 2, 1, 200)}, 1},
        {"duplicate numbers", {record(1, 0, 2, 0), record(2, 1, 0, 100), record(2, 1, 0, 200)}, 2},
        {"two predecessors", {record(1, 0, 3, 0), record(2, 0, 3, 100), record(3, 1, 0, 200)}, 2},
        {"one-sided link", {record(1, 0, 2, 0), record(2, 0, 0, 100)}, 2},
    };
    ComponentClassesScope classes;
    for (const Case &c : cases) {
        QVariantMap top;
        top.insert(QStringLiteral("Components"), c.records);
        CDDArchive reading = modeltest::readingArchive(top);
        CDDArchive array(&reading, -1);
        ASSERT_TRUE(reading.GetData("Components", array));
        FTComponentList list;
        for (int i = 0; i < array.countObjectsInArray(); ++i)
            CFTComponent::SerializeFromArchive(CDDArchive(&array, i), &list, nullptr);
        std::vector<std::unique_ptr<CFTComponent>> owned(list.begin(), list.end());
        // A refused link must not cost a box: the number of components still equals the number of
        // records.
        ASSERT_EQ(owned.size(), size_t(c.records.size())) << c.what;
        int heads = 0;
        for (const auto &component : owned) {
            auto *t = static_cast<CFTTextExt *>(component.get());
            heads += t->textExtIndex() == 0;
            // Every chain is a simple list: walking it ends.
            int steps = 0;
            // No case has more than three boxes, so a proper chain ends within three steps. The
            // limit of 10 turns a loop into a failed check instead of a test that hangs.
            for (CFTTextExt *n = t; n && steps < 10; n = n->nextTextExt())
                ++steps;
            EXPECT_LT(steps, 10) << c.what;
        }
        EXPECT_EQ(heads, c.chains) << c.what;
    }
}

TEST(CFTTextExt, OlderBlocksFormat)
{
    ComponentClassesScope classes;
    CFTTextExt box(0, 0, 100, 40);
    QVariantMap record = recordOf(box);
    // Without "Version" the record is taken for the older form, in which one record holds the
    // whole chain and "Blocks" lists its boxes.
    record.remove(QStringLiteral("Version"));
    record.insert(QStringLiteral("Text Storage 2"), recordOf(box).value(QStringLiteral("Text Storage 2")));
    QVariantList blocks;
    for (int i = 0; i < 3; ++i) {
        QVariantMap block;
        // Gives x 0, 150 and 300, the positions by which the boxes are found below.
        block.insert(QStringLiteral("Bounds"), QStringLiteral("{{%1, 10}, {100, 40}}").arg(i * 150));
        block.insert(QStringLiteral("Fill Background"), QStringLiteral("YES"));
        blocks << block;
    }
    record.insert(QStringLiteral("Blocks"), blocks);
    CDDArchive reading = modeltest::readingArchive(record);
    FTComponentList list;
    // One record puts three boxes into the list; the return value alone could give just one of
    // them.
    ASSERT_TRUE(CFTComponent::SerializeFromArchive(reading, &list, nullptr));
    std::vector<std::unique_ptr<CFTComponent>> owned(list.begin(), list.end());
    ASSERT_EQ(owned.size(), 3u);
    CFTTextExt *first = boxAt(owned, 0), *second = boxAt(owned, 150), *third = boxAt(owned, 300);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->textExtCount(), 3);
    EXPECT_EQ(first->nextTextExt(), second);
    EXPECT_EQ(second->nextTextExt(), third);
    // The fill key stands in the block entries, so it has to reach the later boxes too and not
    // just the first.
    EXPECT_TRUE(third->IsFilled());
    // Without blocks the record does not read.
    record.remove(QStringLiteral("Blocks"));
    CDDArchive empty = modeltest::readingArchive(record);
    EXPECT_EQ(CFTComponent::SerializeFromArchive(empty, nullptr, nullptr), nullptr);
}

// A group holding a chain of the older one-record form keeps every box of the chain.
TEST(CFTTextExt, OlderBlocksFormatInAGroup)
{
    ComponentClassesScope classes;
    CFTTextExt box(0, 0, 100, 40);
    QVariantMap record = recordOf(box);
    record.remove(QStringLiteral("Version"));
    QVariantList blocks;
    for (int i = 0; i < 3; ++i)
        blocks << QVariantMap{{QStringLiteral("Bounds"), QStringLiteral("{{%1, 10}, {100, 40}}").arg(i * 150)}};
    record.insert(QStringLiteral("Blocks"), blocks);
    CFTGroup group(FTComponentList{new CFTTextExt(0, 100, 50, 20)});
    QVariantMap groupRecord = recordOf(group);
    // The one member the group was built with is replaced here by the older chain record, so the
    // group's reader meets a single record that expands into three boxes.
    groupRecord.insert(QString::fromLatin1(key_GroupsCompoments), QVariantList{record});
    const std::unique_ptr<CFTComponent> read = readRecord(groupRecord);
    auto *back = dynamic_cast<CFTGroup *>(read.get());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->getComponents().size(), 3u);
    auto *first = dynamic_cast<CFTTextExt *>(back->getComponents().front());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->textExtCount(), 3);
}
