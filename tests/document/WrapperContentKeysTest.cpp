/*
 * Checks the edits that change what a component holds or where it lies: barcode values, counters,
 * text, linked text boxes, pictures, fill images, the distance from the page centre and tab stops.
 * A test builds a model component, wraps it for a document, edits it through the wrapper and
 * compares the keys and the model with what was there before. Tests that count undo steps first
 * empty the undo stack, so that only the edit in question is on it. An edit is followed by a run
 * of the event loop before its step is counted or undone, since that closes the undo group.
 */
#include "WrapperKeysSupport.h"

#include "barcode/Barcode.h"
#include "document/AComponent.h"
#include "document/CComponentKeys_p.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CDDImageRegistry.h"
#include "model/CFTCounterField.h"
#include "model/CFTDefComponent.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTText.h"
#include "model/CFTTextExt.h"
#include "text/CCLayoutManager.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextExtContainer.h"
#include "text/CCTextStorage.h"
#include "text/CCTextStorageCoding.h"
#include "text/CCTextTagAttribute.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace documenttest;

namespace {

// Gives the frame as one value, so that a test can keep it and compare origin and size together
// after an undo.
QRectF frameOf(const CFTComponent *c)
{
    return {c->GetOriginX(), c->GetOriginY(), c->GetSizeX(), c->GetSizeY()};
}

// A component without a text reads as an empty string, so a missing text fails a comparison
// instead of crashing the test.
QString plain(const CFTComponent *c)
{
    const std::unique_ptr<QTextDocument> text = c->GetAttributedString();
    return text ? text->toPlainText() : QString();
}

// The component must have a text, since the result is dereferenced directly. The encoded bytes
// cover formats as well as characters, which makes this a stricter comparison than plain.
QByteArray coded(const CFTComponent *c)
{
    return CCTextStorageCoding::encode(*c->GetAttributedString());
}

// A window whose canvas shows a 200 x 100 point page.
class PageWindow : public FakeWindowController
{
public:
    std::optional<QSizeF> shownPageSize() override { return QSizeF(200, 100); }
};

} // namespace

// Changes the type of a barcode whose value the new type cannot hold. The scale must survive, the
// value must be replaced by something that is not empty, and a single Undo must bring back type,
// value and frame together.
TEST_F(KeysTest, BarcodeTypeChangeCarriesSettingsAndUndoesInOneStep)
{
    auto *code = new CFTBarCode(0, 10, 10);
    CComponent *w = wrap(code);
    event([&] {
        write(w, "barcodeData", QStringLiteral("LUMORA42"));
        write(w, "barcodeScale", 1.5);
    });
    // Taken after the value and scale are written, because this is the frame that Undo has to
    // restore.
    const QRectF frame = frameOf(code);
    undo()->removeAllActions();

    event([&] { write(w, "barcodeType", 4); });
    EXPECT_EQ(read(w, "barcodeType"), QVariant(4));
    EXPECT_NEAR(read(w, "barcodeScale").toDouble(), 1.5, 1e-6);
    EXPECT_NE(read(w, "barcodeData").toString(), QStringLiteral("LUMORA42")); // letters fail EAN 13
    EXPECT_FALSE(read(w, "barcodeData").toString().isEmpty());
    EXPECT_EQ(undo()->undoCount(), 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Barcode Type"));

    undo()->undo();
    EXPECT_EQ(read(w, "barcodeType"), QVariant(0));
    EXPECT_EQ(read(w, "barcodeData").toString(), QStringLiteral("LUMORA42"));
    EXPECT_EQ(frameOf(code), frame);
    // Changing the type and undoing it must leave undo registration switched on, or later edits
    // would be lost to Undo without notice.
    EXPECT_TRUE(undo()->isUndoRegistrationEnabled());
}

// A value has to pass two checks, the text encoding and the symbology. One that fails either
// leaves the old value in place and records no step, so the user never gets an Undo that does
// nothing.
TEST_F(KeysTest, BarcodeValuesPassTheEncodingAndTheSymbologyOrRecordNothing)
{
    const QString japanese = QStringLiteral("\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8");
    struct Case
    {
        const char *name;
        int type;
        QString value;
        bool taken;
    };
    const Case cases[] = {
        {"Japanese in a QR code", 10, japanese, true},
        {"Japanese in Code 128: no encoding holds it", 0, japanese, false},
        {"letters in EAN 13: the symbology refuses them", 4, QStringLiteral("ABCDEFGHIJKL"), false},
        {"digits in EAN 13", 4, QStringLiteral("590123412345"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CComponent *w = wrap(new CFTBarCode(c.type, 0, 0));
        // Each case starts with an empty stack, so canUndo below answers for this one write.
        undo()->removeAllActions();
        const QVariant before = read(w, "barcodeData");
        event([&] { write(w, "barcodeData", c.value); });
        if (!c.taken) {
            EXPECT_EQ(read(w, "barcodeData"), before);
            EXPECT_FALSE(undo()->canUndo());
            continue;
        }
        // Compares the start only, because a symbology may add a check digit. EAN 13 takes one
        // after twelve digits: for 590123412345 the weighted sum is 17 + 3 x 22 = 83, so the
        // standard's thirteenth digit is 7.
        EXPECT_TRUE(read(w, "barcodeData").toString().startsWith(c.value));
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Barcode Value"));
        undo()->undo();
        EXPECT_EQ(read(w, "barcodeData"), before);
    }
}

// Covers values that come as a list and values that are counted. Checking a list needs the
// barcode's input type set to 1 first; before that the validator answers null.
TEST_F(KeysTest, BarcodeDataFromFilesAndCounters)
{
    CComponent *w = wrap(new CFTBarCode(4, 0, 0));
    const QStringList items = {QStringLiteral("590123412345"), QStringLiteral("ABC"), QStringLiteral("400638133393"),
                               QStringLiteral("501234567890"), QStringLiteral("12")};
    EXPECT_FALSE(w->validateBarcodeDataArray(items).isValid()) << "a barcode with a single value checks nothing";
    event([&] { write(w, "barcodeInputType", 1); });
    EXPECT_TRUE(w->isBarcodeFromFile());
    const QVariantList refused = w->validateBarcodeDataArray(items).toList();
    // The refused entries are reported with their position counted from 1: "ABC" at index 1 gives
    // 2 and "12" at index 4 gives 5. The assertion stops the test before the two lookups if the
    // size is wrong.
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(refused[0].toMap().value(QStringLiteral("strN")).toInt(), 2);
    EXPECT_EQ(refused[1].toMap().value(QStringLiteral("strN")).toInt(), 5);

    undo()->removeAllActions();
    event([&] { write(w, "barcodeDataArray", items); });
    event([&] { write(w, "barcodeDataArray", items); });
    // Of the five items the two refused ones do not count, which leaves 3. The list was written
    // twice, so the result also shows that a second write replaces the first and does not add to
    // it.
    EXPECT_EQ(read(w, "barcodeDataArrayQty"), QVariant(3u));
    EXPECT_LE(undo()->undoCount(), 2);

    // A counter field started at 5 and counting by 2 prints 5, 7 and 9; 64-bit starts hold.
    auto *counter = new CFTCounterField(nullptr);
    CComponent *c = wrap(counter);
    event([&] {
        write(c, "counterStart", 5);
        write(c, "counterIncrement", 2);
    });
    // Copy n prints start + (n - 1) x increment, so copy 1 prints the start itself: 5, then 5 + 2
    // = 7, then 5 + 4 = 9. White space around the number is ignored.
    QStringList printed;
    for (int copy = 1; copy <= 3; ++copy) {
        counter->SetValue(copy);
        printed << plain(counter).trimmed();
    }
    EXPECT_EQ(printed, (QStringList{"5", "7", "9"}));
    // 5000000000 is above 4294967295, the largest unsigned 32-bit number, so a narrower type
    // anywhere between key and model would change it.
    event([&] { write(c, "counterStart", qlonglong(5000000000LL)); });
    EXPECT_EQ(read(c, "counterStart").toLongLong(), 5000000000LL);
    EXPECT_EQ(counter->startNumber(), 5000000000LL);
}

// Text edits that act as commands or change a size. Each must undo in one step, and the font size
// must also reach the document's default text style.
TEST_F(KeysTest, TextCommandsAndSizesUndoInOneStepEach)
{
    auto *text = new CFTText(0, 0, 200, 40, nullptr, false);
    text->SetString(CDDString(QStringLiteral("Hello")));
    CComponent *w = wrap(text);
    CFTComponent *defText = document.ftDocument()->getDefComponentText();

    // Bold follows the font's trait, whatever is written.
    const bool bold = text->GetFont(nullptr).bold();
    // Writes the value that the font already has and still expects a change: the key acts as a
    // toggle. The second write passes the same value and turns the trait back.
    event([&] { write(w, "textBold", bold); });
    EXPECT_NE(text->GetFont(nullptr).bold(), bold);
    event([&] { write(w, "textBold", bold); });
    EXPECT_EQ(text->GetFont(nullptr).bold(), bold);

    // 1.5 points on the text, one whole point on the default style; undone whole.
    const double size = text->GetFont(nullptr).pointSizeF();
    const double defSize = defText->GetFont(nullptr).pointSizeF();
    event([&] { w->changeFontSize(1.5); });
    EXPECT_NEAR(text->GetFont(nullptr).pointSizeF(), size + 1.5, 1e-3);
    EXPECT_NEAR(defText->GetFont(nullptr).pointSizeF(), defSize + 1, 1e-3);
    undo()->undo();
    EXPECT_NEAR(text->GetFont(nullptr).pointSizeF(), size, 1e-3);

    // What the steps change that a snapshot compare would see through the model's own
    // representation: style, spacing, alignment, capitalization and baseline.
    const auto style = [&] {
        // Only the first fragment's format is looked at, so the text must not be empty. The plain
        // text is part of the list, so an undo that loses characters shows up as well.
        const std::unique_ptr<QTextDocument> doc = text->GetAttributedString();
        const QTextCharFormat first = doc->begin().begin().fragment().charFormat();
        return QVariantList{text->GetFont(nullptr).toString(), double(text->GetSpacingCharacter()),
                            int(text->GetAlignment()), read(w, "textCapitalization"),
                            CCText::baselineOffset(first), doc->toPlainText()};
    };
    struct Case
    {
        const char *key;
        QVariant value;
        const char *action;
        bool snapshot; // the whole text comes back byte for byte
    };
    // The rows without a snapshot are compared through the style list alone, since their undo need
    // not give back identical bytes.
    const Case cases[] = {
        {"textUppercase", 1, "Change Capitalization", false},
        {"textItalic", true, "Italic", true},
        {"textUnderline", true, "Underline", true},
        {"textTightenKerning", true, "Tighten Kerning", false},
        {"textChangeBaseline", 4, "Change Baseline", false},
        {"textAlignment", 2, "Alignment", false},
    };
    // The cases share one text object. Every case ends with an undo, so the next one starts from
    // the same style.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        undo()->removeAllActions();
        const QByteArray before = coded(text);
        const QVariantList styleBefore = style();
        event([&] { write(w, c.key, c.value); });
        // Guards the comparison after the undo: if the write changed nothing, finding the old
        // style again would prove nothing.
        EXPECT_NE(style(), styleBefore);
        EXPECT_EQ(undo()->undoCount(), 1);
        EXPECT_EQ(undo()->undoActionName(), QString::fromLatin1(c.action));
        undo()->undo();
        if (c.snapshot) {
            EXPECT_EQ(coded(text), before);
        }
        // Compares entry by entry, with numbers equal within 1e-3. A failure prints the index of
        // the entry that differs.
        const QVariantList styleAfter = style();
        for (int i = 0; i < styleAfter.size(); ++i)
            EXPECT_TRUE(near(styleAfter[i], styleBefore[i])) << i;
    }
    // Alignment keeps the vertical bits, and a model that cannot tell takes the plain value.
    text->SetAlignment(textAlignment(0x12));
    event([&] { write(w, "textAlignment", 0); });
    EXPECT_EQ(int(text->GetAlignment()), 0x10);
    text->SetAlignment(textAlignment(255));
    // 255 has all the bits set: the horizontal key reads the low three as 7 and the vertical key
    // reads 0x30 as 3. Writing 0 then gives plain 0, where keeping the vertical bits as above
    // would leave 0x30.
    EXPECT_EQ(read(w, "textAlignment"), QVariant(7));
    EXPECT_EQ(read(w, "vAlignment"), QVariant(3));
    event([&] { write(w, "textAlignment", 0); });
    EXPECT_EQ(int(text->GetAlignment()), 0);
}

// Two boxes become one chain that shares a text storage. Hyphenation, the linking and a deletion
// in the shared text must each undo, and the last two must also redo.
TEST_F(KeysTest, HyphenationAndLinkedBoxesUndo)
{
    auto *first = new CFTTextExt(0, 0, 100, 40);
    auto *second = new CFTTextExt(0, 60, 100, 40);
    first->SetString(CDDString(QStringLiteral("A linked text")));
    CComponent *a = wrap(first);
    CComponent *b = wrap(second);

    event([&] { write(a, "textHyphenation", true); });
    EXPECT_TRUE(first->IsHyphenation());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Hyphenation"));
    undo()->undo();
    EXPECT_FALSE(first->IsHyphenation());

    auto *storage = qobject_cast<CCTextStorage *>(first->textStorage());
    // The chain is read from this storage on the next line, so the test cannot go on without it.
    ASSERT_TRUE(storage);
    CCLayoutManager *chain = storage->layoutManager();
    // Also drops the redo step left by the hyphenation undo, so the count of 1 below is the
    // linking alone.
    undo()->removeAllActions();
    // Index 1 puts the second box's container behind the first box's own, which is at 0.
    event([&] { b->insertTextContainer(second->block().textContainer(), storage, 1); });
    EXPECT_EQ(chain->textContainers().size(), 2);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("CONNECT_TEXT_EXT"));
    // Linking a box into the chain it already shows does nothing.
    event([&] { b->insertTextContainer(second->block().textContainer(), storage, 1); });
    EXPECT_EQ(undo()->undoCount(), 1);
    undo()->undo();
    EXPECT_EQ(chain->textContainers().size(), 1);
    undo()->redo();
    EXPECT_EQ(chain->textContainers().size(), 2);

    // The shared text of the chain: a deletion and its Undo.
    event([&] { a->deleteCharactersInRange(0, 2); });
    EXPECT_EQ(plain(first), QStringLiteral("linked text"));
    undo()->undo();
    EXPECT_EQ(plain(first), QStringLiteral("A linked text"));
    undo()->redo();
    EXPECT_EQ(plain(first), QStringLiteral("linked text"));
}

// The frame is 100 x 50 with its centre at (150, 125), and the new image is 10 x 20. Keeping the
// area of 5000 at a ratio of 1 to 2 gives w x 2w = 5000, so w = 50 and h = 100. The origin moves
// to (125, 75) to hold the centre.
TEST_F(KeysTest, ReplacingAPictureKeepsAreaAndCentreAndUndoesFrameAndImage)
{
    auto *picture = new CFTPicture(CDDPicture(CDDImage::fromImage(QImage(8, 8, QImage::Format_ARGB32))));
    picture->SetOrigin(100, 100);
    picture->SetSize(100, 50);
    CComponent *w = wrap(picture);
    const CDDImageRef oldImage = picture->objectImage();
    undo()->removeAllActions();

    QImage tall(10, 20, QImage::Format_ARGB32);
    tall.fill(Qt::red);
    event([&] { w->replaceImage(QVariant::fromValue(CDDImage::fromImage(tall)), true); });
    EXPECT_NEAR(picture->GetSizeX(), 50, 1e-9);
    EXPECT_NEAR(picture->GetSizeY(), 100, 1e-9);
    EXPECT_NEAR(picture->GetOriginX() + 25, 150, 1e-9);
    EXPECT_NEAR(picture->GetOriginY() + 50, 125, 1e-9);
    EXPECT_EQ(undo()->undoCount(), 1);
    undo()->undo();
    EXPECT_EQ(frameOf(picture), QRectF(100, 100, 100, 50));
    EXPECT_EQ(picture->objectImage(), oldImage);

    // An image without proportions leaves the frame.
    event([&] { w->setForCFTPictureImage(QVariant::fromValue(CDDImageRef()), true); });
    EXPECT_EQ(frameOf(picture), QRectF(100, 100, 100, 50));
}

// A fill image that names its source file is copied to the temporary folder, and the picture then
// refers to the copy. If the copy fails, the fill must still hold the pixels.
TEST_F(KeysTest, FillPicturesCopyTheirFileIntoTheTemporaryFolder)
{
    QTemporaryDir dir;
    QImage pixels(6, 6, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("swatch.png"));
    ASSERT_TRUE(pixels.save(path));
    // Another file of that name already lies in the temporary folder: the copy takes "-1".
    QFile other(CCEnvironment::tempPath() + QStringLiteral("/swatch.png"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not the same file");
    other.close();

    CComponent *box = wrap(new CFTFilledBasicShape(0, 0, 40, 40, nullptr));
    // The image key applies only to a filled box whose filling type is image, so both are written
    // first.
    event([&] {
        write(box, "hasFill", true);
        write(box, "fillingType", kFillImage);
    });
    const CDDImageRef image = CDDImage::fromImage(pixels);
    // The registered name ties the image to its file: the mark PREFIX_FILE followed by the path.
    // The file name expected below comes from this path.
    CDDImageRegistry::setName(image, QStringLiteral("PREFIX_FILE") + path);
    event([&] { write(box, "fillImageImage", QVariant::fromValue(image)); });
    const CDDPicture *fill = box->ftComponent()->GetFillingPicture();
    ASSERT_TRUE(fill);
    const QString reference = fill->getDataRef().getData();
    EXPECT_EQ(QFileInfo(reference).fileName(), QStringLiteral("swatch-1.png"));
    EXPECT_TRUE(QFileInfo::exists(reference));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Image"));

    // A file that cannot be copied: the picture's bytes are kept all the same.
    const CDDImageRef lost = CDDImage::fromImage(pixels);
    // No file was saved under this path, so there is nothing to copy. The blue pixel checked below
    // can only come from the image in memory.
    CDDImageRegistry::setName(lost, QStringLiteral("PREFIX_FILE") + dir.filePath(QStringLiteral("gone.png")));
    event([&] { write(box, "fillImageImage", QVariant::fromValue(lost)); });
    fill = box->ftComponent()->GetFillingPicture();
    ASSERT_TRUE(fill && fill->getData());
    EXPECT_EQ(fill->getData()->image().pixelColor(0, 0), QColor(Qt::blue));
    QFile::remove(CCEnvironment::tempPath() + QStringLiteral("/swatch.png"));
}

// The page centre is (100, 50) and the box centre (130, 90), so the offset (30, 40) has length 50.
// Writing 60 scales the offset by 60 / 50 to (36, 48). The box centre becomes (136, 98) and, with
// half the size taken off, the origin (131, 93).
TEST_F(KeysTest, DistanceFromThePageCentreMovesAlongItsRay)
{
    PageWindow page;
    CADocument shown;
    shown.addWindowController(&page);
    auto *box = new CFTBoxField(0, 0, 10, 10, nullptr);
    box->SetOrigin(100 + 30 - 5, 50 + 40 - 5);
    shown.ftDocument()->AddObject(box, 0, false, false);
    CComponent *w = CComponent::componentWithFTComponent(box, &shown);
    const char *key = "distanceBetweenDocumentsCenterAndCenterOfComponent";
    EXPECT_NEAR(read(w, key).toDouble(), 50.0, 1e-9);
    write(w, key, 60.0);
    // This document is not the fixture's, but the event loop still has to run before its undo
    // manager is used, so that the step is closed.
    lumora::test::drainEvents();
    EXPECT_NEAR(box->GetOriginX(), 131, 1e-9);
    EXPECT_NEAR(box->GetOriginY(), 93, 1e-9);
    shown.undoManager()->undo();
    EXPECT_NEAR(box->GetOriginX(), 125, 1e-9);
    EXPECT_NEAR(box->GetOriginY(), 85, 1e-9);

    // The offset is now (12.34, 0), and the key answers 12.3: the distance is rounded to one
    // decimal.
    box->SetOrigin(100 + 12.34 - 5, 50 - 5);
    EXPECT_DOUBLE_EQ(read(w, key).toDouble(), 12.3);
    // Without a canvas there is no page to measure from.
    EXPECT_FALSE(read(wrap(new CFTBoxField(0, 0, 1, 1, nullptr)), key).isValid());
}

// Arranging columns sets tab stops from the text and switches automatic adjustment on; the default
// arrangement switches it off again. The key answers null until some of the text is marked as a
// data field.
TEST_F(KeysTest, TabStopsByColumnsAndBack)
{
    auto *box = new CFTTextExt(0, 0, 300, 100);
    box->SetString(CDDString(QStringLiteral("a\tbb\tc\nddd\te\tf")));
    CComponent *w = wrap(box);
    EXPECT_FALSE(read(w, "addjustTabstopsAttrString").isValid()) << "no data fields yet";

    // Mark the first cell as a data field.
    QTextCursor cursor(box->textStorage());
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    CCText::setTextTag(format, CCTextTagAttribute(1));
    // Merging adds the tag to the selected "a" and leaves its other format properties as they are.
    cursor.mergeCharFormat(format);
    ASSERT_TRUE(read(w, "addjustTabstopsAttrString").isValid());

    const auto stops = [&] { return box->textStorage()->firstBlock().blockFormat().tabPositions().size(); };
    const auto before = stops();
    event([&] { write(w, "addjustTabstopsAttrString", true); });
    // Each line has three cells separated by two tabs, so two stops are enough. Only the first
    // paragraph's stops are counted.
    EXPECT_EQ(stops(), 2);
    EXPECT_TRUE(box->needAutoAdjustTabstops());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Columns Arrangement"));
    event([&] { write(w, "defaultTabstopsAttrString", true); });
    EXPECT_FALSE(box->needAutoAdjustTabstops());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Default Arrangement"));
    // The steps come off in reverse order: the first Undo takes back the default arrangement and
    // finds the two stops again, the second takes back the columns.
    undo()->undo();
    EXPECT_EQ(stops(), 2);
    undo()->undo();
    EXPECT_EQ(stops(), before);
}
