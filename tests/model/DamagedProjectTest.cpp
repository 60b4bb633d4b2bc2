// A saved project with real components, damaged in many ways: the reader never crashes, every
// element it gives has a page that draws, what it read writes and reads back without further
// loss, and a component record it cannot read is counted in the report.

#include "ComponentsTestSupport.h"

#include "foundation/CDDImage.h"
#include "foundation/CDDPicture.h"
#include "model/CFTADocument.h"
#include "model/CFTCircleText.h"
#include "model/CFTDocumentController.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTGroup.h"
#include "model/CFTLayoutGuideline.h"
#include "model/CFTPicture.h"
#include "model/CFTText.h"
#include "model/CFTTextExt.h"

#include <random>

using namespace componentstest;

namespace {

const QString kClassID = QStringLiteral("Class ID");
const QString kTextID = QStringLiteral("Extended Text ID");

// Two design elements with a master page, fold lines, a guideline, a chain of three linked
// text boxes, nested groups, a picture, circle text and a filled shape.
QVariantMap savedProject()
{
    CFTDocumentController project;
    for (int e = 0; e < 2; ++e) {
        auto *element = new CFTADocument;
        element->SetLabelSizeX(300);
        element->SetLabelSizeY(200);
        // This is the only value that differs between the two elements: 0 for the first and 1 for
        // the second.
        element->layout().cornerRadius = e;
        element->layout().outerDiameter = 120;
        element->addMasterPageAt(-1);
        element->addPage(2, 0, 0);
        element->setFoldLines({{150, 0, 150, 200}});
        element->AddLayoutGuideline(new CFTLayoutGuideline(kGuidelineVertical, 5), 0, false);

        CFTTextExt *boxes[3];
        for (int i = 0; i < 3; ++i) {
            // The boxes start at 10, 100 and 190, which leaves a gap of 10 after each width of 80.
            boxes[i] = new CFTTextExt(10 + i * 90, 10, 80, 40);
            // The first box has no predecessor and starts the chain; each later one is linked to
            // the box made just before it.
            if (i > 0)
                boxes[i]->insertIntoChain(boxes[i - 1], i, nullptr);
        }
        // Only the first box is given text, and only after all three are linked.
        boxes[0]->SetString(CDDString("one two three four five six seven eight nine ten eleven twelve"));
        for (CFTTextExt *b : boxes)
            element->AddObject(b, 0, false, false);

        QImage image(8, 6, QImage::Format_ARGB32);
        // A QImage made from a size and format has undefined pixels, so it is filled before it is
        // used.
        image.fill(Qt::green);
        element->AddObject(new CFTPicture(CDDPicture(CDDImage::fromImage(image))), 0, true, false);
        auto *circle = new CFTCircleText(20, 60, 100, 100, nullptr);
        circle->SetString(CDDString("around"));
        element->AddObject(circle, 1, false, false);
        auto *text = new CFTText(20, 20, 120, 30, nullptr, false);
        text->SetString(CDDString("label"));
        // The groups nest two deep, so that damage can also strike records lying inside other
        // records.
        element->AddObject(new CFTGroup(FTComponentList{text, new CFTGroup(FTComponentList{
                                                                  new CFTFilledBasicShape(5, 5, 30, 20, nullptr),
                                                                  new CFTFilledBasicShape(50, 5, 30, 20, nullptr)})}),
                           1, false, false);
        element->AddObject(new CFTFilledBasicShape(0, 0, 300, 200, nullptr), 0, false, true);
        project.AddDocument(element);
    }
    return modeltest::throughPropertyList(modeltest::writeRoot([&](CDDArchive &a) { project.Serialize(a); }));
}

// Visits every value of the tree depth first; `f` answers true to stop.
bool visit(QVariant &node, const std::function<bool(QVariant &)> &f)
{
    // The node itself is offered before its children, so `f` may replace a whole subtree and stop
    // the walk before it is entered.
    if (f(node))
        return true;
    if (node.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = node.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (visit(it.value(), f)) {
                // The map is a copy, so it is stored back at every level on the way up. That
                // happens only when the walk stops: an `f` that changes a nested value must answer
                // true, or its change is dropped.
                node = map;
                return true;
            }
        }
    } else if (node.typeId() == QMetaType::QVariantList) {
        QVariantList list = node.toList();
        for (QVariant &v : list) {
            if (visit(v, f)) {
                node = list;
                return true;
            }
        }
    }
    return false;
}

// Applies `f` to one value, chosen at random among those `accept` takes.
void atRandom(QVariant &tree, std::mt19937 &random, const std::function<bool(const QVariant &)> &accept,
              const std::function<void(QVariant &)> &f)
{
    // The choice takes two walks: the first counts the accepted values, the second stops at the
    // chosen one. Both meet the values in the same order because the first changes nothing.
    int count = 0;
    visit(tree, [&](QVariant &v) {
        count += accept(v);
        return false;
    });
    // Nothing qualifies, for example when earlier damage removed every linked box. The tree stays
    // as it is, and the remainder by zero below is avoided.
    if (count == 0)
        return;
    int target = int(random() % unsigned(count));
    visit(tree, [&](QVariant &v) {
        // The target counts down on accepted values only, because the test short-circuits on the
        // others. With five accepted values and a target of 2, the first two see 2 and 1 and are
        // passed over, and the third sees 0 and is changed.
        if (!accept(v) || target-- > 0)
            return false;
        f(v);
        return true;
    });
}

// Empty maps and lists are refused here and in isList, because damage takes remainders by their
// size.
bool isMap(const QVariant &v) { return v.typeId() == QMetaType::QVariantMap && !v.toMap().isEmpty(); }
bool isList(const QVariant &v) { return v.typeId() == QMetaType::QVariantList && !v.toList().isEmpty(); }
// Everything that is neither a map nor a list counts as a leaf, including byte arrays and invalid
// values.
bool isLeaf(const QVariant &v) { return v.typeId() != QMetaType::QVariantMap && v.typeId() != QMetaType::QVariantList; }
bool isLinkedBox(const QVariant &v) { return v.typeId() == QMetaType::QVariantMap && v.toMap().contains(kTextID); }

// Applies one of six kinds of damage, each equally likely. The tree can come out unchanged when no
// value suits the kind drawn.
void damage(QVariant &tree, std::mt19937 &random)
{
    // The numbers are stored as text, so the reader's own conversion has to cope with values
    // beyond the 32-bit and 64-bit integer ranges, near the limits of a double, or packed in
    // braces.
    static const char *numbers[] = {"1e308", "-1e308", "9223372036854775807", "-9223372036854775808", "4294967296",
                                    "-1", "-2147483648", "2147483647", "1e-320", "0", "{{1e308, -1e308}, {1e308, 1e308}}",
                                    "{{0, 0}, {0, 0}}", "{{-5, -5}, {-1e300, 2e300}}"};
    static const QVariant kinds[] = {QVariant(QVariantMap()), QVariant(QVariantList()), QVariant(QStringLiteral("x")),
                                     QVariant(QVariantList{QStringLiteral("a"), QVariantMap()}),
                                     QVariant(QByteArray("\0\1\2", 3)), QVariant(QStringLiteral("Group"))};
    switch (random() % 6) {
    case 0: // a key goes missing
        atRandom(tree, random, isMap, [&](QVariant &v) {
            QVariantMap map = v.toMap();
            auto it = map.begin();
            std::advance(it, random() % unsigned(map.size()));
            map.erase(it);
            v = map;
        });
        break;
    case 1: // a value of the wrong kind
        // Every value is accepted, the root included, so the whole project may turn into a string
        // or a list.
        atRandom(tree, random, [](const QVariant &) { return true; },
                 [&](QVariant &v) { v = kinds[random() % std::size(kinds)]; });
        break;
    case 2: // huge, negative or degenerate numbers
        atRandom(tree, random, isLeaf,
                 [&](QVariant &v) { v = QString::fromLatin1(numbers[random() % std::size(numbers)]); });
        break;
    case 3: // an array cut short
        atRandom(tree, random, isList, [&](QVariant &v) {
            QVariantList list = v.toList();
            // The cut falls between 0 and size - 1, so at least one entry goes and possibly all. A
            // list of three cut at 1 keeps only its first entry.
            list.erase(list.begin() + qsizetype(random() % unsigned(list.size())), list.end());
            v = list;
        });
        break;
    case 4: // an array entry twice
        atRandom(tree, random, isList, [&](QVariant &v) {
            QVariantList list = v.toList();
            // The position may equal the size, which appends the copy; the source index stays
            // below the size.
            list.insert(qsizetype(random() % unsigned(list.size() + 1)),
                        list.at(qsizetype(random() % unsigned(list.size()))));
            v = list;
        });
        break;
    default: // linked boxes naming each other in loops, themselves or boxes that are not there
        // Each pass picks its box afresh, so the same one may be changed twice. Boxes stay
        // eligible because keys are only inserted, never removed.
        for (int n = 0; n < 3; ++n) {
            atRandom(tree, random, isLinkedBox, [&](QVariant &v) {
                QVariantMap map = v.toMap();
                const char *keys[] = {"Extended Text ID", "Next Extended Text ID", "Previous Extended Text ID"};
                // Drawing from just 0 to 4 makes equal numbers in different records likely, which
                // is what forms loops and duplicates.
                map.insert(QString::fromLatin1(keys[random() % 3]), QString::number(random() % 5));
                v = map;
            });
        }
        break;
    }
}

// Counts the top-level components of all pages, ordinary and master, in both layers. A group
// counts as one however much it holds, so losses inside a group do not show here.
int componentCount(const CFTCoreDoc &element)
{
    int n = 0;
    for (bool master : {false, true})
        for (int s = 0; s < element.getSidesCount(master); ++s)
            if (const CFTCoreDoc::ftSide *side = element.getPage(unsigned(s), master))
                n += int(side->background.size() + side->foreground.size());
    return n;
}

} // namespace

TEST(DamagedProject, ReadsSafelyAndReportsWhatItLeftOut)
{
    ComponentClassesScope classes;
    const QVariantMap saved = savedProject();

    std::mt19937 random(20261212);
    for (int round = 0; round < 300; ++round) {
        QVariant tree(saved);
        // The limit is drawn again at each check. The first damage is certain, the second has
        // three chances in four, and a fifth is impossible because the limit never exceeds 4.
        for (int n = 0; n < 1 + int(random() % 4); ++n)
            damage(tree, random);
        CFTDocumentController back;
        // When the root itself was replaced by something other than a map, toMap gives an empty
        // one, and the reader has to cope with that too.
        CDDArchive archive = modeltest::readingArchive(tree.toMap());
        back.Serialize(archive);
        for (CFTCoreDoc *element : back.documents) {
            ASSERT_GE(element->getSidesCount(false), 1) << round;
            // The drawn result is not compared with anything; the point is that drawing gets
            // through whatever values survived the reading.
            for (int page = 0; page < element->getSidesCount(false); ++page)
                render(60, 40, [&](CDDDrawer &d) { element->DrawPage(page, &d); });
        }

        // What was read writes and reads back whole.
        const QVariantMap again = modeltest::writeRoot([&](CDDArchive &a) { back.Serialize(a); });
        CFTDocumentController reread;
        CDDArchive second = modeltest::readingArchive(again);
        reread.Serialize(second);
        // The first read may report losses, since its input was damaged. The second reads what the
        // program itself wrote, so any report here means that the writer produced something the
        // reader refuses.
        EXPECT_TRUE(reread.readReport().isClean()) << round << ": " << reread.readReport().messages.join(", ").toStdString();
        // This has to stop the test on a mismatch, because the loop below uses one size to index
        // both lists.
        ASSERT_EQ(reread.documents.size(), back.documents.size()) << round;
        for (size_t e = 0; e < back.documents.size(); ++e)
            EXPECT_EQ(componentCount(*reread.documents[e]), componentCount(*back.documents[e])) << round;
    }
}

// A component record without its class, or with a class nobody knows, is left out and counted;
// the rest of the element is read.
TEST(DamagedProject, UnreadableRecordsAreCounted)
{
    ComponentClassesScope classes;
    const QVariantMap saved = savedProject();
    CFTDocumentController whole;
    CDDArchive wholeArchive = modeltest::readingArchive(saved);
    whole.Serialize(wholeArchive);
    // The count that follows is the yardstick for every case below, so it is only valid if the
    // undamaged project reads without loss.
    ASSERT_TRUE(whole.readReport().isClean());
    const int all = componentCount(*whole.documents.at(0)) + componentCount(*whole.documents.at(1));

    // The invalid variant stands for a missing key; the other two keep the key, with an unknown
    // name and with a value of the wrong kind.
    for (const QVariant &classID : {QVariant(), QVariant(QStringLiteral("No Such Class")), QVariant(QVariantMap())}) {
        // Two records of the first element's first page lose their class.
        QVariantMap root = saved;
        QVariantList elements = root.value(QString::fromLatin1(key_CDPages)).toList();
        QVariantMap element = elements.at(0).toMap();
        QVariantList pages = element.value(QString::fromLatin1(key_DocumentContents)).toList();
        QVariantMap page = pages.at(0).toMap();
        QVariantList records = page.value(QString::fromLatin1(key_Components)).toList();
        // Records 0 and 2 are damaged below, so at least three must exist.
        ASSERT_GE(records.size(), 3);
        int damaged = 0;
        for (int i : {0, 2}) {
            QVariantMap map = records.at(i).toMap();
            if (classID.isValid())
                map.insert(kClassID, classID);
            else
                map.remove(kClassID);
            records[i] = map;
            ++damaged;
        }
        // Every container above is a copy, so the changes are put back from the inside out:
        // records into the page, page into the pages, pages into the element, and so on up to the
        // root. Leaving out one step would read the undamaged project.
        page.insert(QString::fromLatin1(key_Components), records);
        pages[0] = page;
        element.insert(QString::fromLatin1(key_DocumentContents), pages);
        elements[0] = element;
        root.insert(QString::fromLatin1(key_CDPages), elements);
        QVariant tree(root);
        ASSERT_EQ(damaged, 2);
        CFTDocumentController back;
        CDDArchive archive = modeltest::readingArchive(tree.toMap());
        back.Serialize(archive);
        ASSERT_EQ(back.documents.size(), 2u);
        const int read = componentCount(*back.documents[0]) + componentCount(*back.documents[1]);
        EXPECT_GE(back.readReport().droppedComponents, 1) << classID.toString().toStdString();
        EXPECT_LT(read, all);
        // Each component missing from the count must appear in the report: if both damaged records
        // are dropped, the difference and the report are both 2.
        EXPECT_EQ(all - read, back.readReport().droppedComponents) << classID.toString().toStdString();
    }
}
