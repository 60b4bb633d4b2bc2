// The barcode component: its type, its frame following the symbol with the anchor kept, hit
// tests and handles, per-label iteration, drawing and its stored keys.
#include "BarcodeTestSupport.h"

#include "barcode/BarcodeTextEncoding.h"
#include "barcode/Barcode_Code128.h"
#include "barcode/Barcode_Matrix.h"
#include "barcode/CFTBarCode.h"
#include "foundation/CDDArchive.h"
#include "foundation/CDDDrawer.h"
#include "model/FTReadReport.h"
#include "platform/PropertyList.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace barcodetest;

namespace {

// Nothing here reports a failed conversion, so pass only characters that exist in Mac OS Roman.
// The tests need this step because the barcode setters and checks work on raw bytes, not on
// QString.
QByteArray roman(const QString &text)
{
    QByteArray bytes;
    barcodeEncodeText(text, BarcodeCharset::MacRoman, &bytes);
    return bytes;
}

} // namespace

TEST(BarcodeComponent, TypesAndSymbologies)
{
    // The upper bound is inclusive: 0 to 11 are the valid types. The class ID stays 26 whatever
    // the type, so only typeOfBarcode() tells the symbologies apart.
    for (int type = 0; type <= 11; ++type) {
        CFTBarCode barcode(type, 0, 0);
        EXPECT_EQ(barcode.typeOfBarcode(), type);
        EXPECT_EQ(barcode.getClassID(), 26);
        // The frame has no width of its own choosing: right after construction it must already
        // equal the width of the symbol inside.
        EXPECT_EQ(barcode.GetSizeX(), barcode.symbology()->GetSizeX());
    }
    CFTBarCode qr(11, 0, 0);
    // The cast is unchecked and relies on type 11 building a Barcode_QRCode. Type 10 is a QR Code
    // as well, so the round trip below must bring back 11 itself and not merely some QR type.
    EXPECT_EQ(static_cast<Barcode_QRCode *>(qr.symbology())->mode(), 2);
    const std::unique_ptr<CFTComponent> back = roundTrip(qr);
    ASSERT_TRUE(back);
    EXPECT_EQ(static_cast<CFTBarCode *>(back.get())->typeOfBarcode(), 11);

    // A type outside 0-11 leaves the current symbology in place.
    CFTBarCode code(0, 0, 0);
    code.setTypeOfBarcode(12);
    EXPECT_EQ(code.typeOfBarcode(), 0);
}

TEST(BarcodeComponent, StoredKeysRoundTripAndOldForms)
{
    CFTBarCode barcode(0, 12, 34);
    Barcode *code = barcode.getBarcode();
    // Control and function characters: the stored XML must still read.
    code->setDataValue(roman(QStringLiteral("\u00A1AB\u00E5\u00BA12\u2206")));
    code->setModuleWidth(1.0);
    barcode.SetAlignment(textAlignment(2 | 32));
    const QByteArray internal = barcode.symbology()->data();
    // Four typed characters turn into single bytes: ¡ to 0xFF, å to 0x01, º to 0x00 and ∆ to a
    // line feed, which makes eight bytes with A, B, 1 and 2. The length is given because the zero
    // byte would otherwise end the array after four. The literal is split so that the hex escapes
    // do not swallow the letters and digits after them.
    ASSERT_EQ(internal, QByteArray("\xFF" "AB\x01\x00" "12\n", 8));

    QVariantMap stored;
    const std::unique_ptr<CFTComponent> back = roundTrip(barcode, &stored);
    ASSERT_TRUE(back);
    auto *read = static_cast<CFTBarCode *>(back.get());
    EXPECT_EQ(read->typeOfBarcode(), 0);
    EXPECT_EQ(read->symbology()->data(), internal);
    EXPECT_DOUBLE_EQ(read->symbology()->moduleWidth(), 1.0);
    EXPECT_EQ(int(read->GetAlignment()), 2 | 32);
    EXPECT_EQ(stored.value("Class ID").toString(), QStringLiteral("BarCode"));
    EXPECT_EQ(stored.value("BarcodeType").toString(), QStringLiteral("0"));

    // An older document: U+FFFF for the zero byte, and no "Horizontal Alignment".
    stored.insert("BarcodeDataValue", QStringLiteral("A\uFFFFB"));
    stored.remove("Horizontal Alignment");
    const std::unique_ptr<CFTComponent> old = readRecord(stored);
    ASSERT_TRUE(old);
    // The length 3 is again needed for the zero byte; without it the expected value would be just
    // "A".
    EXPECT_EQ(static_cast<CFTBarCode *>(old.get())->symbology()->data(), QByteArray("A\0B", 3));
    // With the key gone the alignment falls back to 64, which differs from the 2 | 32 saved above,
    // so a leftover value cannot pass.
    EXPECT_EQ(int(old->GetAlignment()), 64);
}

TEST(BarcodeComponent, UnknownStoredTypeReadsAsTheDefaultTypeAndIsNoted)
{
    // Type 4 is saved on purpose: it differs from the fallback type 1 expected below, so the
    // result cannot come from the original record.
    CFTBarCode barcode(4, 0, 0);
    QVariantMap stored;
    roundTrip(barcode, &stored);
    // The null QString stands for a record without the key at all; the other two are numbers just
    // outside 0-11 on either side.
    for (const QString &type : {QStringLiteral("12"), QStringLiteral("-1"), QString()}) {
        QVariantMap record = stored;
        if (type.isNull())
            record.remove("BarcodeType");
        else
            record.insert("BarcodeType", type);
        // The report is declared before the scope that points to it, so it outlives the scope. The
        // inner block ends the collecting before the messages are counted, while the component,
        // declared outside, stays usable.
        FTReadReport report;
        std::unique_ptr<CFTComponent> read;
        {
            FTReadReportScope scope(&report);
            read = readRecord(record);
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(static_cast<CFTBarCode *>(read.get())->typeOfBarcode(), 1);
        EXPECT_EQ(report.messages.size(), 1);
        // The stored type is gone with the next save: not a clean reading.
        EXPECT_FALSE(report.isClean());
    }
}

TEST(BarcodeComponent, AnchorStaysWhenTheSymbolGrows)
{
    // Right-aligned, unrotated: the right edge stays.
    CFTBarCode right(0, 100, 50);
    right.SetAlignment(kTextAlignmentRight);
    const double rightEdge = right.GetOriginX() + right.GetSizeX();
    const double oldWidth = right.GetSizeX();
    right.getBarcode()->setDataValue("Code 128 and more");
    EXPECT_GT(right.GetSizeX(), oldWidth);
    EXPECT_NEAR(right.GetOriginX() + right.GetSizeX(), rightEdge, 1e-9);
    EXPECT_NEAR(right.GetOriginY(), 50, 1e-9);

    // Growing by exactly 20 points moves the origin 20 points to the left.
    const double origin = right.GetOriginX();
    const double width = right.GetSizeX();
    const double module = right.symbology()->moduleWidth();
    // Width grows in proportion to the module width, so the factor (width + 20) / width adds
    // exactly 20 points; at a width of 100 it would be 1.2. As the right edge is fixed, the origin
    // has to give way by the same 20.
    right.getBarcode()->setModuleWidth(module * (width + 20) / width);
    EXPECT_NEAR(right.GetOriginX(), origin - 20, 1e-9);

    // Centre-aligned, turned a quarter: the centre of the top edge stays on the page.
    CFTBarCode turned(0, 200, 100);
    turned.SetAlignment(kTextAlignmentCenter);
    turned.SetAngle(M_PI / 2);
    // The frame is kept unrotated and the angle is applied about its centre. A change of size
    // moves that centre, so the origin alone says nothing about the anchor on the page: the top
    // centre has to be rotated first. The capture by reference lets the same lambda read the frame
    // before and after the change.
    auto topCentre = [&turned] {
        double x = turned.GetOriginX() + turned.GetSizeX() / 2, y = turned.GetOriginY();
        rotatePoint(&x, &y, turned.GetAngle(), turned.GetOriginX() + turned.GetSizeX() / 2,
                    turned.GetOriginY() + turned.GetSizeY() / 2);
        return QPointF(x, y);
    };
    const QPointF before = topCentre();
    turned.getBarcode()->setDataValue("A much longer Code 128 value");
    const QPointF after = topCentre();
    EXPECT_NEAR(after.x(), before.x(), 1e-9);
    EXPECT_NEAR(after.y(), before.y(), 1e-9);
}

TEST(BarcodeComponent, SizeFollowsTheSymbol)
{
    CFTBarCode qr(10, 0, 0);
    // A matrix symbol is square, so the width decides and the requested height of 50 gives way to
    // 100. For the same reason canHaveSize refuses 100 by 50 but accepts 120 by 120.
    qr.SetSize(100, 50);
    EXPECT_NEAR(qr.GetSizeX(), 100, 1e-9);
    EXPECT_NEAR(qr.GetSizeY(), 100, 1e-9);
    EXPECT_FALSE(qr.canHaveSize(100, 50));
    EXPECT_TRUE(qr.canHaveSize(120, 120));
    EXPECT_NEAR(qr.GetSizeX(), 100, 1e-9); // asking changed nothing

    CFTBarCode code(0, 10, 10);
    // A negative width asks for mirroring: the size stays as it was and only the sign is turned.
    code.SetSize(-code.GetSizeX(), code.GetSizeY());
    EXPECT_TRUE(code.IsFlipX());
}

TEST(BarcodeComponent, HitTestAndProportionalCornerDrag)
{
    CFTBarCode barcode(0, 0, 0);
    barcode.SetSize(100, 50);
    // Unlike the QR Code, a linear symbol takes its height independently of its width. The hit
    // points below count on this 100 by 50 frame: (50, 25) is its middle and x = 150 lies 50
    // points past the right edge.
    ASSERT_NEAR(barcode.GetSizeY(), 50, 1e-6);
    bool edge = false;
    actionType action = kActionNone;
    EXPECT_EQ(barcode.PickMe(50, 25, edge, 1, action, 0), &barcode);
    EXPECT_EQ(action, kActionInside);
    EXPECT_EQ(barcode.PickMe(150, 25, edge, 1, action, 0), nullptr);

    barcode.StartOperation(3, nullptr, 0, 15);
    const double w = barcode.GetSizeX(), h = barcode.GetSizeY();
    double dx = 10, dy = 0;
    // The vertical part is derived from the frame's proportions: at 100 by 50, a move of 10 across
    // gives 10 * 50 / 100 = 5. From handle 7 the same move gives -5. The vector is changed in
    // place, so dx and dy are set again before each call.
    barcode.ModifyVectorForConstrain(15, &dx, &dy, 0);
    EXPECT_NEAR(dy, 10 * h / w, 1e-9);
    dx = 10, dy = 0;
    barcode.ModifyVectorForConstrain(7, &dx, &dy, 0);
    EXPECT_NEAR(dy, -10 * h / w, 1e-9);
    dx = 10, dy = 0;
    // With this flag the proportions are not enforced and dy keeps the 0 it came in with.
    barcode.ModifyVectorForConstrain(15, &dx, &dy, 0x20000);
    EXPECT_EQ(dy, 0);
}

TEST(BarcodeComponent, LabelsIterateAndHeightComesBack)
{
    CFTBarCode barcode(0, 0, 0);
    Barcode *code = barcode.getBarcode();
    code->setInputType(Barcode::kDataItems);
    code->setDataArray({"first", "second"});
    EXPECT_TRUE(barcode.haveIterator());
    const double height = barcode.symbology()->imageHeight();

    // Labels count from 1, and 0 shows the first item too, so both calls expect "first".
    barcode.SetValue(0);
    EXPECT_EQ(barcode.symbology()->data(), QByteArray("first"));
    barcode.SetValue(1);
    EXPECT_EQ(barcode.symbology()->data(), QByteArray("first"));
    barcode.SetValue(2);
    EXPECT_EQ(barcode.symbology()->data(), QByteArray("second"));
    // This height is set in the middle of a run and must not survive it: Reset brings back the one
    // measured before the first SetValue, along with the first item, and also undoes Clear.
    barcode.getBarcode()->setImageHeight(height * 3);
    barcode.Clear();
    EXPECT_TRUE(barcode.isCleared());
    barcode.Reset();
    EXPECT_FALSE(barcode.isCleared());
    EXPECT_DOUBLE_EQ(barcode.symbology()->imageHeight(), height);
    EXPECT_EQ(barcode.symbology()->data(), QByteArray("first"));
}

TEST(BarcodeComponent, CounterAndListGiveOneDecodableBarcodePerLabel)
{
    for (int type : {0, 10}) {
        CFTBarCode barcode(type, 0, 0);
        Barcode *code = barcode.getBarcode();
        code->setInputType(Barcode::kCounter);
        code->setStartNumber(41);
        code->setIncrement(7);
        code->setZerosDigits(5);
        for (int label = 1; label <= 3; ++label) {
            barcode.SetValue(label);
            const QImage image = renderSymbol(*barcode.symbology(), 4, 0);
            const std::vector<Decoded> found = decodeZbar(image);
            ASSERT_EQ(found.size(), 1u) << type << " label " << label;
            // Label n carries 41 + 7 * (n - 1), padded with zeros to five digits: 00041, 00048 and
            // 00055.
            EXPECT_EQ(found[0].data, QByteArray::number(41 + 7 * (label - 1)).rightJustified(5, '0'));
        }
        barcode.Reset();
    }
    // Data Matrix is checked apart from the loop above because ZBar does not read it; a second
    // decoder is used.
    CFTBarCode matrix(9, 0, 0);
    matrix.getBarcode()->setInputType(Barcode::kDataItems);
    matrix.getBarcode()->setDataArray({"label one", "label two"});
    for (int label = 1; label <= 2; ++label) {
        matrix.SetValue(label);
        const std::vector<Decoded> found = decodeDataMatrix(renderSymbol(*matrix.symbology(), 4, 0));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].data, label == 1 ? QByteArray("label one") : QByteArray("label two"));
    }
}

TEST(BarcodeComponent, InvalidDataShowsTheMarkOnTheCanvasOnly)
{
    const QRgb red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
    CFTBarCode ean(4, 10, 10);
    ean.getBarcode()->setDataValue("12345678901"); // eleven digits: not yet drawable
    // The second argument of drawComponent chooses output (true) or the canvas (false). The mark
    // is red, so counting red and black separately shows that output has neither the mark nor any
    // bars.
    EXPECT_GT(countPixels(drawComponent(ean, false), red), 100);
    const QImage printed = drawComponent(ean, true);
    EXPECT_EQ(countPixels(printed, red), 0);
    EXPECT_EQ(countPixels(printed, black), 0);

    // A UTF-8 QR value too long for any QR Code shows the mark instead of nothing.
    CFTBarCode qr(11, 10, 10);
    qr.getBarcode()->setDataValue(QByteArray(2500, 'x'));
    // The setter keeps all 2500 bytes, so the mark below arises when the symbol is drawn, not from
    // a refused or shortened value.
    EXPECT_EQ(qr.symbology()->data().size(), 2500);
    EXPECT_GT(countPixels(drawComponent(qr, false), red), 100);

    CFTBarCode good(0, 10, 10);
    const QImage drawn = drawComponent(good, true);
    EXPECT_GT(countPixels(drawn, black), 100);
    good.Clear();
    // The value is still valid here: being cleared is enough to leave the bars out, even on the
    // canvas.
    EXPECT_EQ(countPixels(drawComponent(good, false), black), 0);
}

TEST(BarcodeComponent, LabelRunDrawsBlankForAMatrixValueThatCannotBeEncoded)
{
    // Stored items are read without the item check: the second one is beyond the largest
    // Data Matrix symbol (1559 codewords), though its old weight (1559 x 2) looked small enough
    // when counted per byte of 128 and above.
    CFTBarCode matrix(9, 10, 10);
    matrix.getBarcode()->setInputType(Barcode::kDataItems);
    matrix.getBarcode()->setDataArray({"label one", "label three"});
    QVariantMap stored;
    roundTrip(matrix, &stored);
    // Each é is a single Mac OS Roman byte above 127, which costs two codewords in ASCII
    // encodation: 780 * 2 = 1560.
    const QString tooLong = QString(780, QChar(0xE9));
    ASSERT_EQ(Barcode_DataMatrix::asciiCodewords(roman(tooLong)), 1560);
    // The long item is put into the record by hand, since reading a record is the way in that
    // skips the item check.
    stored.insert("BarcodeDataArray", QVariantList{QStringLiteral("label one"), tooLong, QStringLiteral("label three")});
    const std::unique_ptr<CFTComponent> read = readRecord(stored);
    ASSERT_TRUE(read);
    auto *run = static_cast<CFTBarCode *>(read.get());

    const QRgb red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
    for (int label = 1; label <= 3; ++label) {
        run->SetValue(label);
        const QImage printed = drawComponent(*run, true);
        if (label == 2) {
            EXPECT_EQ(countPixels(printed, black), 0);
            // The grid of label one must be gone by now, or this label would print the previous
            // label's symbol. Label three has to decode again, so one failed value does not spoil
            // the rest of the run.
            EXPECT_FALSE(static_cast<Barcode_DataMatrix *>(run->symbology())->hasGrid());
            EXPECT_GT(countPixels(drawComponent(*run, false), red), 100);
            continue;
        }
        const std::vector<Decoded> found = decodeDataMatrix(renderSymbol(*run->symbology(), 4, 0));
        ASSERT_EQ(found.size(), 1u) << label;
        EXPECT_EQ(found[0].data, label == 1 ? QByteArray("label one") : QByteArray("label three"));
    }

    // The same value typed or read from a data file is refused outright.
    Barcode *code = matrix.getBarcode();
    EXPECT_FALSE(code->validStringForData(roman(tooLong)));
    // One character fewer gives 779 * 2 = 1558 codewords, which is accepted; the limit lies
    // between these two lengths.
    EXPECT_TRUE(code->validStringForData(roman(tooLong.left(779))));
}

TEST(BarcodeComponent, RecordWithoutValueReadsAsTheEmptyValueAndDrawsNothing)
{
    for (int type : {0, 1, 4, 9, 10}) {
        CFTBarCode barcode(type, 10, 10);
        QVariantMap stored;
        roundTrip(barcode, &stored);
        // A new component can start with a drawable value, as type 0 does in the canvas test
        // above. Were that value left in place when the key is absent, a record without data would
        // print a barcode nobody entered.
        stored.remove("BarcodeDataValue");
        const std::unique_ptr<CFTComponent> read = readRecord(stored);
        ASSERT_TRUE(read) << type;
        auto *back = static_cast<CFTBarCode *>(read.get());
        EXPECT_TRUE(back->symbology()->dataValue().isEmpty()) << type;
        EXPECT_EQ(countPixels(drawComponent(*back, true), qRgb(0, 0, 0)), 0) << type;
    }
}
