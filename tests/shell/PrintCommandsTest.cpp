// Printing and exporting from a document window's menu bar: the calibration window goes with
// its document, and in-place text editing ends before anything is drawn for print or export.
#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "document/ui/CCDocumentSaving.h"
#include "foundation/CCEnvironment.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTADocument.h"
#include "model/CFTText.h"
#include "printing/ui/CCDCalibrationController.h"
#include "printing/ui/CCDPrintViewController.h"
#include "printing/ui/CCExportPanel.h"
#include "shell/CCDocumentController.h"
#include "shell/CCMainMenuBar.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QFileDialog>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <poppler-qt6.h>

namespace {

// Warnings of objects made for a parent of another thread (the export thread changing the model).
QStringList g_threadWarnings;
QtMessageHandler g_previousHandler = nullptr;
void collectThreadWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QStringLiteral("different thread")))
        g_threadWarnings << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

class PrintCommandsTest : public ::testing::Test
{
protected:
    // The assembled program, started as main() starts it, with no window open.
    void SetUp() override
    {
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
        documents = lumora::test::LumoraAppFixture::startProgram();
        ASSERT_TRUE(documents);
        lumora::test::LumoraAppFixture::resetProgram(false);
        menu = CCMainMenuBar::shared();
        CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
    }
    void TearDown() override
    {
        CCExportPanel::setPanelRunner(nullptr);
        lumora::test::LumoraAppFixture::resetProgram();
        CCDCalibrationController::resetForTesting();
    }
    // File > New: the window's controller, its window shown and active.
    CCMainWindowController *newWindow()
    {
        menu->itemFor(QStringLiteral("newDocument:"))->trigger();
        auto *controller = dynamic_cast<CCMainWindowController *>(documents->documents().last()->windowController());
        EXPECT_TRUE(controller && QTest::qWaitForWindowActive(controller->window()));
        lumora::test::drainEvents();
        return controller;
    }

    // The program's own.
    CCDocumentController *documents = nullptr;
    CCMainMenuBar *menu = nullptr;
};

// File > Calibrate Printer… on a disc-tray paper, then Ctrl+W: the calibration window closes and
// holds nothing of the closed document; drawing it again reads no freed memory (the sanitizer
// build runs this too).
TEST_F(PrintCommandsTest, TheCalibrationWindowGoesWithItsDocument)
{
    CCMainWindowController *controller = newWindow();
    CFTADocument *element = controller->document()->currentElement();
    ASSERT_TRUE(element);
    element->mPaperFormatName = CDDString(QStringLiteral("Epson Tray Type 1 (CD Tray)"));
    menu->validate();
    QAction *calibrate = menu->itemFor(QStringLiteral("calibratePrinter:"));
    ASSERT_TRUE(calibrate->isVisible() && calibrate->isEnabled());
    calibrate->trigger();
    CCDCalibrationController *calibration = CCDCalibrationController::existingDialog();
    ASSERT_TRUE(calibration);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calibration));
    ASSERT_TRUE(calibration->paperFormat() && calibration->paperFormat()->directToDisc());
    EXPECT_EQ(calibration->element(), element);
    EXPECT_FALSE(calibration->calibrationView()->grab().isNull());

    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    QTest::keyClick(controller->window(), Qt::Key_W, Qt::ControlModifier);
    lumora::test::drainEvents();
    // The closed document goes at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(documents->documents().isEmpty());
    EXPECT_FALSE(calibration->isVisible());
    EXPECT_EQ(calibration->element(), nullptr);
    ASSERT_TRUE(calibration->calibrationView());
    calibration->calibrationView()->repaint();
    EXPECT_FALSE(calibration->calibrationView()->grab().isNull());

    // The next document's calibration shows that document's element.
    CCMainWindowController *next = newWindow();
    next->document()->currentElement()->mPaperFormatName = CDDString(QStringLiteral("Epson Tray Type 1 (CD Tray)"));
    menu->validate();
    menu->itemFor(QStringLiteral("calibratePrinter:"))->trigger();
    EXPECT_TRUE(calibration->isVisible());
    EXPECT_EQ(calibration->element(), next->document()->currentElement());
    calibration->reject();
}

// File > Revert to Saved while the calibration window shows the document: the window shows
// the reverted document's element (the old one went with the revert).
TEST_F(PrintCommandsTest, TheCalibrationWindowFollowsARevert)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tray.voskdoc"));
    CCDocumentSaving::setFileChooser([path](QWidget *, const QString &, const QString &) { return path; });
    CCMainWindowController *controller = newWindow();
    CADocument *document = controller->document();
    document->currentElement()->mPaperFormatName = CDDString(QStringLiteral("Epson Tray Type 1 (CD Tray)"));
    const auto pick = [this](const char *command) {
        menu->validateForDisplay();
        QAction *item = menu->itemFor(QString::fromLatin1(command));
        ASSERT_TRUE(item && item->isVisible() && item->isEnabled()) << command;
        item->trigger();
        lumora::test::drainEvents();
    };
    pick("saveDocumentAs:");
    ASSERT_TRUE(QFileInfo::exists(path));
    document->setValueForKey(document->valueForKey(QStringLiteral("outerDiameter")).toDouble() + 20, QStringLiteral("outerDiameter"));
    lumora::test::drainEvents();
    ASSERT_TRUE(document->isDocumentEdited());

    pick("calibratePrinter:");
    CCDCalibrationController *calibration = CCDCalibrationController::existingDialog();
    ASSERT_TRUE(calibration);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calibration));
    EXPECT_EQ(calibration->element(), document->currentElement());

    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    pick("revertDocumentToSaved:");
    ASSERT_FALSE(document->isDocumentEdited());
    ASSERT_TRUE(document->currentElement());
    EXPECT_EQ(calibration->element(), document->currentElement());
    ASSERT_TRUE(calibration->calibrationView());
    EXPECT_FALSE(calibration->calibrationView()->grab().isNull());
    calibration->reject();
    CCDocumentSaving::setFileChooser({});
}

// A simple text in capitals is edited in place: File > Export… and File > Print… end the editing
// first, so the exported file shows the typed text as it prints (in capitals).
TEST_F(PrintCommandsTest, ExportAndPrintEndInPlaceEditingFirst)
{
    CCMainWindowController *controller = newWindow();
    CADocument *project = controller->document();
    auto *text = new CFTText(60, 60, 200, 40, nullptr, false);
    text->SetString(CDDString(QStringLiteral("hello")));
    text->setTextCapitalization(1);
    project->currentElement()->AddObject(text, 0, false, false);
    controller->startTextEditing(text);
    lumora::test::drainEvents();
    ASSERT_TRUE(text->isEditing());

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("typed.pdf"));
    CCEnvironment::setRecentExportSaveType(2); // PDF
    CCExportPanel::setPanelRunner([&](QFileDialog *) { return target; });
    QAction *exportItem = menu->itemFor(QStringLiteral("saveDocumentTo:"));
    ASSERT_TRUE(exportItem->isVisible() && exportItem->isEnabled());
    g_threadWarnings.clear();
    g_previousHandler = qInstallMessageHandler(collectThreadWarnings);
    exportItem->trigger();
    lumora::test::drainEvents();
    qInstallMessageHandler(g_previousHandler);
    EXPECT_FALSE(text->isEditing()) << "Export ended the editing";
    // The text was settled when the editing ended: the export thread only read it.
    EXPECT_TRUE(g_threadWarnings.isEmpty()) << g_threadWarnings.join(QLatin1Char('\n')).toStdString();
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(target));
    ASSERT_TRUE(pdf);
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    EXPECT_TRUE(page->text(QRectF()).contains(QStringLiteral("HELLO"))) << page->text(QRectF()).toStdString();

    controller->startTextEditing(text);
    lumora::test::drainEvents();
    ASSERT_TRUE(text->isEditing());
    // The document window is the front one again once the export's windows are gone.
    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    menu->validate();
    QAction *printItem = menu->itemFor(QStringLiteral("printDocument:"));
    ASSERT_TRUE(printItem->isVisible() && printItem->isEnabled());
    printItem->trigger();
    EXPECT_FALSE(text->isEditing()) << "Print… ended the editing";
    auto *printDialog = controller->window()->findChild<CCDPrintViewController *>(QStringLiteral("PrintingView"));
    ASSERT_TRUE(printDialog);
    printDialog->reject();
    lumora::test::drainEvents();
}

} // namespace
