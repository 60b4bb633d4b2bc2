// The barcode properties panel and the data formatter, offscreen, over a window controller
// whose selection holds barcode wrappers.
#include "barcode/BarcodeTextEncoding.h"
#include "barcode/CFTBarCode.h"
#include "barcode/ui/BarcodeDataFormatter.h"
#include "barcode/ui/BarcodeSelection.h"
#include "barcode/ui/CBarcodeProperties.h"
#include "platform/CCMainWCHolder.h"
#include "platform/KeyValueApplication.h"
#include "platform/NotificationCenter.h"
#include "widgets/IArrayController.h"

#include "tests/common/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A component's wrapper as the panel sees it: the barcode keys of the document layer.
class Wrapper : public KeyValueObject
{
    Q_OBJECT
public:
    // The component is borrowed; the fixture owns it and keeps it alive longer than the wrapper.
    explicit Wrapper(CFTComponent *component) : component(component) {}
    CFTBarCode *barcode() const
    {
        // The class identifier is checked before the cast, so a plain component gives null, and
        // both key methods then do nothing for it.
        return component->getClassID() == CFTBarCode::kClassID ? static_cast<CFTBarCode *>(component) : nullptr;
    }
    QVariant valueForKey(const QString &key) const override
    {
        CFTBarCode *b = barcode();
        if (!b)
            return {};
        // The character set follows the current type, so the same stored bytes can read as
        // different text once the type changes.
        const BarcodeCharset charset = barcodeCharsetForType(b->typeOfBarcode());
        if (key == "barcodeData")
            return barcodeDecodeText(b->symbology()->dataValue(), charset);
        if (key == "barcodeType")
            return b->typeOfBarcode();
        if (key == "barcodeHaveHumanReadableText")
            return b->symbology()->haveHumanReadableText();
        if (key == "barcodeCanChangeHaveHumanReadableText")
            return b->symbology()->canChangeHaveHumanReadableText();
        return {};
    }
    void setValueForKey(const QVariant &value, const QString &key) override
    {
        CFTBarCode *b = barcode();
        if (!b)
            return;
        if (key == "barcodeData") {
            QByteArray bytes;
            // Text that the character set cannot express leaves the stored data as it was.
            if (barcodeEncodeText(value.toString(), barcodeCharsetForType(b->typeOfBarcode()), &bytes))
                b->getBarcode()->setDataValue(bytes);
        } else if (key == "barcodeType") {
            b->setTypeOfBarcode(value.toInt());
        } else if (key == "barcodeHaveHumanReadableText") {
            b->getBarcode()->setHaveHumanReadableText(value.toBool());
        }
        // Sent after refused text too, so whoever watches the key reads back the value really
        // stored rather than the one that was tried.
        didChangeValueForKey(key);
    }
    CFTComponent *component;
};

class WindowController : public KeyValueObject
{
    Q_OBJECT
public:
    QVariant valueForKey(const QString &key) const override
    {
        // The cast is needed because this getter is const while the panel has to work on the live
        // controller.
        if (key == "selectedComponentsController")
            return kv::fromObject(const_cast<IArrayController *>(&selection));
        return {};
    }
    IArrayController selection;
};

class BarcodePanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lookup is shared by the whole program, so it is installed for each test and removed
        // in TearDown. Objects that are not a Wrapper give null.
        setComponentOfWrapperLookup([](const QObject *o) -> CFTComponent * {
            auto *w = qobject_cast<const Wrapper *>(o);
            return w ? w->component : nullptr;
        });
        // A new type changes the character set, the text flag and whether that flag can be
        // changed, so a change of barcodeType has to announce these three keys as well.
        KeyValueObject::setDependentKeys(&Wrapper::staticMetaObject, "barcodeType",
                                         {"barcodeData", "barcodeHaveHumanReadableText",
                                          "barcodeCanChangeHaveHumanReadableText"});
        // Makes the test's controller reachable through the application object, which is how a
        // formatter created without arguments can find the selection.
        KeyValueApplication::instance()->setDelegate(&holder);
        holder.setFrontWindowController(&controller);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, before the members go away; otherwise the
        // application would keep pointers into a destroyed fixture.
        holder.setFrontWindowController(nullptr);
        KeyValueApplication::instance()->setDelegate(nullptr);
        setComponentOfWrapperLookup(nullptr);
    }
    // Takes ownership of the component and returns a borrowed wrapper. The pointer stays valid as
    // more are added, because the vector moves only the owning pointers and not the objects.
    Wrapper *wrap(CFTComponent *component)
    {
        components.emplace_back(component);
        wrappers.push_back(std::make_unique<Wrapper>(component));
        return wrappers.back().get();
    }
    void select(const QList<KeyValueObject *> &objects) { controller.selection.setContentAndSelection(objects); }

    CCMainWCHolder holder;
    WindowController controller;
    std::vector<std::unique_ptr<CFTComponent>> components;
    // Declared after the components so that the wrappers are destroyed first and never outlive
    // what they point to.
    std::vector<std::unique_ptr<Wrapper>> wrappers;
};

TEST_F(BarcodePanel, ChecksTheWholeValueAgainstEverySelectedBarcode)
{
    Wrapper *ean = wrap(new CFTBarCode(kBarcodeEAN13, 0, 0));
    Wrapper *code = wrap(new CFTBarCode(kBarcodeCode128, 0, 0));
    select({ean, code});
    CBarcodeProperties panel(&controller, nullptr);
    QPlainTextEdit *view = panel.dataView();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Code 128")); // the last selected value
    view->selectAll();
    // Replacing the selected text is one edit, and it writes the new value to both barcodes.
    view->insertPlainText("1234567890");
    EXPECT_EQ(ean->barcode()->symbology()->data(), QByteArray("1234567890"));
    EXPECT_EQ(code->barcode()->symbology()->data(), QByteArray("1234567890"));

    // Code 128 would take the letter, but EAN-13 takes digits only, and one refusal blocks the
    // edit for the whole selection.
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("1234567890"));
    EXPECT_EQ(ean->barcode()->symbology()->data(), QByteArray("1234567890"));
    QTest::keyClick(view, Qt::Key_1);
    // Eleven digits are too few for a finished EAN-13, yet they are accepted, since the user must
    // be able to type the value step by step.
    EXPECT_EQ(ean->barcode()->symbology()->data(), QByteArray("12345678901"));

    // "12" alone would do; the value it makes has 13 digits, too many for an EAN-13.
    view->insertPlainText("12");
    EXPECT_EQ(view->toPlainText(), QStringLiteral("12345678901"));
    EXPECT_EQ(ean->barcode()->symbology()->data(), QByteArray("12345678901"));
}

TEST_F(BarcodePanel, JapaneseOnlyForQRCode)
{
    const QString japanese = QStringLiteral("\u65E5\u672C\u8A9E");
    Wrapper *qr = wrap(new CFTBarCode(kBarcodeQRCode, 0, 0));
    select({qr});
    CBarcodeProperties panel(&controller, nullptr);
    panel.dataView()->selectAll();
    panel.dataView()->insertPlainText(japanese);
    QByteArray sjis;
    ASSERT_TRUE(barcodeEncodeText(japanese, BarcodeCharset::ShiftJIS, &sjis));
    // The QR code stores the text as Shift-JIS bytes, so the expected value is encoded separately
    // and compared byte for byte.
    EXPECT_EQ(qr->barcode()->symbology()->data(), sjis);

    BarcodeDataFormatter formatter;
    int pos = 0;
    QString text = japanese;
    EXPECT_EQ(formatter.validate(text, pos), QValidator::Acceptable);

    Wrapper *code = wrap(new CFTBarCode(kBarcodeCode128, 0, 0));
    select({code});
    // The same formatter object now gives another answer, so it reads the selection at each call
    // instead of keeping the one it first saw.
    EXPECT_EQ(formatter.validate(text, pos), QValidator::Invalid);
    panel.dataView()->insertPlainText(japanese);
    // The refused insertion leaves the data a new Code 128 barcode starts with.
    EXPECT_EQ(code->barcode()->symbology()->data(), QByteArray("Code 128"));
}

TEST_F(BarcodePanel, FormatterRefusesALetterForEan13)
{
    Wrapper *ean = wrap(new CFTBarCode(kBarcodeEAN13, 0, 0));
    Wrapper *code = wrap(new CFTBarCode(kBarcodeCode128, 0, 0));
    Wrapper *box = wrap(new CFTComponent(0, 0, 10, 10));
    select({ean, code, box});
    BarcodeDataFormatter formatter;
    int pos = 0;
    // The validator takes its text by reference, so the inputs have to be variables and not
    // literals.
    QString letter = "12a", digit = "123";
    EXPECT_EQ(formatter.validate(letter, pos), QValidator::Invalid);
    EXPECT_EQ(formatter.validate(digit, pos), QValidator::Acceptable);
    // With only a plain component selected there is no barcode to object, so the text refused a
    // moment ago passes.
    select({box});
    EXPECT_EQ(formatter.validate(letter, pos), QValidator::Acceptable);
}

TEST_F(BarcodePanel, ClosesWhenNoBarcodeIsSelected)
{
    Wrapper *barcode = wrap(new CFTBarCode(kBarcodeCode128, 0, 0));
    Wrapper *box = wrap(new CFTComponent(0, 0, 10, 10));
    select({barcode});
    CBarcodeProperties panel(&controller, nullptr);
    panel.startBarcodeProperties();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Barcode Properties"));
    EXPECT_EQ(panel.typePopUp()->count(), 7);
    EXPECT_EQ(panel.typePopUp()->currentText(), QStringLiteral("Code 128"));
    EXPECT_TRUE(panel.humanReadableCheckBox()->isChecked());

    // One barcode among other components is enough to keep the panel open.
    select({box, barcode});
    // The notification is posted by hand with the window controller as its sender, and the panel
    // must have reacted by the time the call returns.
    NotificationCenter::defaultCenter()->post(CBarcodeProperties::selectionChangedNotification(), &controller);
    EXPECT_TRUE(panel.isVisible());
    select({box});
    NotificationCenter::defaultCenter()->post(CBarcodeProperties::selectionChangedNotification(), &controller);
    EXPECT_FALSE(panel.isVisible());

    // Opened again it follows the selection once more.
    select({barcode});
    panel.startBarcodeProperties();
    EXPECT_TRUE(panel.isVisible());
    panel.dialogClose();
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(BarcodePanel, ClosesWhenAnotherDocumentWindowComesToTheFront)
{
    Wrapper *barcode = wrap(new CFTBarCode(kBarcodeCode128, 0, 0));
    select({barcode});
    QWidget documentWindow, otherDocument;
    // Asking for the window identifier creates the native window; without it windowHandle() would
    // return null and the calls below would pass no window at all.
    documentWindow.winId();
    otherDocument.winId();
    QFontDialog fonts;
    fonts.winId();
    CBarcodeProperties panel(&controller, &documentWindow);
    panel.startBarcodeProperties();
    // None of these three may close the panel: its own document window, a font dialog, and the
    // panel itself, whose handle exists because it has been shown.
    panel.documentChanged(documentWindow.windowHandle());
    panel.documentChanged(fonts.windowHandle());
    panel.documentChanged(panel.windowHandle());
    EXPECT_TRUE(panel.isVisible());
    panel.documentChanged(otherDocument.windowHandle());
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(BarcodePanel, TypePopUpAndCheckBoxWriteTheSelection)
{
    Wrapper *qr = wrap(new CFTBarCode(kBarcodeCode128, 0, 0));
    select({qr});
    CBarcodeProperties panel(&controller, nullptr);
    panel.typePopUp()->setCurrentIndex(6); // the user chooses "QR Code"
    // Setting the index in code does not emit activated(), which Qt sends only for a user's
    // choice, so the test emits it itself.
    emit panel.typePopUp()->activated(6);
    EXPECT_EQ(qr->barcode()->typeOfBarcode(), kBarcodeQRCode);
    // A QR code has no readable text to switch on or off, so the box is disabled until a type that
    // allows it is chosen again.
    EXPECT_FALSE(panel.humanReadableCheckBox()->isEnabled());
    panel.typePopUp()->setCurrentIndex(0);
    emit panel.typePopUp()->activated(0);
    EXPECT_TRUE(panel.humanReadableCheckBox()->isEnabled());
    // A disabled check box ignores click(), so this step depends on the type having been changed
    // back first.
    panel.humanReadableCheckBox()->click();
    EXPECT_FALSE(qr->barcode()->symbology()->haveHumanReadableText());
}

} // namespace

#include "BarcodePanelTest.moc"
