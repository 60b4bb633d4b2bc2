// Typing a barcode's value into the inspector, as a user does: the barcode chosen from the Insert
// menu, the inspector's Text sheet and its data field clicked, the keys typed one after another
// into whichever widget has the keyboard. Every key reaches the barcode, which redraws after each,
// and the exported picture reads back as the typed value.

#include "barcode/BarcodeTestSupport.h"
#include "barcode/CFTBarCode.h"
#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "document/CComponent.h"
#include "inspector/InspectorController.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "platform/UndoManager.h"
#include "shell/CCDocumentController.h"
#include "widgets/IArrayController.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QToolBar>

using lumora::test::LumoraAppFixture;

namespace {

CFTBarCode *selectedBarcode(CCMainWindowController *controller)
{
    const QList<KeyValueObject *> selected = controller->selectedComponentsController()->selectedObjects();
    auto *wrapper = selected.size() == 1 ? qobject_cast<CComponent *>(selected.first()) : nullptr;
    return wrapper ? dynamic_cast<CFTBarCode *>(wrapper->ftComponent()) : nullptr;
}

using InspectorBarcodeTyping = LumoraAppFixture;

TEST_F(InspectorBarcodeTyping, EveryKeyTypedIntoTheBarcodeFieldReachesTheBarcode)
{
    struct Case
    {
        const char *menuTitle;
        QString typed;
        QByteArray decoded; // what a reader reads in the export (EAN-13 adds its check digit)
    };
    const Case cases[] = {
        {"EAN 13", QStringLiteral("590123412345"), "5901234123457"},
        {"Code 128", QStringLiteral("ABC123"), "ABC123"},
    };
    InspectorController *inspector = InspectorController::shared();
    ASSERT_TRUE(inspector);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.menuTitle);
        // A blank document, so that nothing else lies under the barcode in the export.
        const int before = documents()->documents().size();
        ASSERT_TRUE(trigger(item("File", "New")));
        ASSERT_EQ(documents()->documents().size(), before + 1);
        window = dynamic_cast<CCMainWindowController *>(documents()->documents().last()->windowController());
        ASSERT_TRUE(window);
        ASSERT_TRUE(trigger(item("Insert", "Barcode", c.menuTitle)));
        if (QWidget *panel = window->barcodePropertiesPanel())
            panel->close();
        CFTBarCode *barcode = selectedBarcode(window);
        ASSERT_TRUE(barcode) << "the new barcode is selected";
        const QString valueBefore = QString::fromLatin1(barcode->getBarcode()->dataValue());

        // The Text tab, then the data field: the click gives the inspector the keyboard, as the
        // window system does, and the field takes it.
        ASSERT_TRUE(inspector->isVisible());
        QAction *textTab = inspector->toolbarItem(QStringLiteral("text"));
        ASSERT_TRUE(textTab);
        QTest::mouseClick(inspector->toolbar()->widgetForAction(textTab), Qt::LeftButton);
        lumora::test::drainEvents();
        auto *field = inspector->control<QLineEdit>(QStringLiteral("_barcodeDataTextField"));
        ASSERT_TRUE(field);
        ASSERT_TRUE(field->isVisible() && field->isEnabled());
        QApplication::setActiveWindow(inspector->window());
        QTest::mouseClick(field, Qt::LeftButton);
        lumora::test::drainEvents();
        ASSERT_EQ(QApplication::focusWidget(), field) << "the click gives the field the keyboard";

        lumora::test::PaintCount paints;
        window->docView()->installEventFilter(&paints);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        for (int i = 0; i < c.typed.size(); ++i) {
            QWidget *focus = QApplication::focusWidget();
            ASSERT_TRUE(focus) << "no widget has the keyboard after " << i << " keys";
            const int paintsBefore = paints.count;
            QTest::keyClick(focus, c.typed.at(i).toLatin1());
            lumora::test::drainEvents();
            EXPECT_EQ(QString::fromLatin1(barcode->getBarcode()->dataValue()), c.typed.left(i + 1)) << "after key " << i + 1;
            EXPECT_GT(paints.count, paintsBefore) << "the canvas redraws after key " << i + 1;
        }
        window->docView()->removeEventFilter(&paints);
        EXPECT_EQ(field->text(), c.typed);

        const QString exported = folder.filePath(QStringLiteral("barcode.tif"));
        QString error;
        ASSERT_TRUE(window->document()->exportDocumentToImageFile(exported, QStringLiteral("tif"), 300, &error))
            << error.toStdString();
        // The picture on white paper (the export leaves outside the label transparent).
        const QImage picture(exported);
        QImage onPaper(picture.size(), QImage::Format_RGB32);
        onPaper.fill(Qt::white);
        QPainter(&onPaper).drawImage(0, 0, picture);
        QByteArrayList read;
        for (const barcodetest::Decoded &d : barcodetest::decodeZbar(onPaper))
            read << d.data;
        EXPECT_EQ(read, QByteArrayList{c.decoded});

        // Ctrl+Z, the field still being typed in, takes the typing back in one step.
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        lumora::test::drainEvents();
        EXPECT_EQ(QString::fromLatin1(barcode->getBarcode()->dataValue()), valueBefore);
        EXPECT_EQ(field->text(), valueBefore);
        window->window()->close();
        lumora::test::drainEvents();
    }
}

} // namespace
