// Printing on discs in the assembled program: File > Print… offers the disc media and says why
// one cannot be chosen, and Quit asks the disc printers first.

#include "common/LumoraAppFixture.h"
#include "document/ui/CADocumentController.h"
#include "mainwindow/CCMainWindowController.h"
#include "printing/ui/CCDDirectDiscOutput.h"
#include "printing/ui/CCDPrintViewController.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

using lumora::test::LumoraAppFixture;

namespace {

using DiscPrinting = LumoraAppFixture;

CCDPrintViewController *shownPrintDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<CCDPrintViewController *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST_F(DiscPrinting, PrintOffersTheDiscMediaAndSaysWhyOneCannotBeChosen)
{
    ASSERT_TRUE(window);
    ASSERT_TRUE(trigger(item("File", "Print…")));
    CCDPrintViewController *dialog = shownPrintDialog();
    ASSERT_TRUE(dialog);
    QStringList media;
    for (int i = 0; i < dialog->mediaTypePopup()->count(); ++i)
        media << dialog->mediaTypePopup()->itemText(i);
    EXPECT_EQ(media, (QStringList{QStringLiteral("Paper"), QStringLiteral("Direct to CD/DVD"), QStringLiteral("LightScribe"),
                                  QString::fromUtf8("Labelflash\u2122")}));
    // The test's machine has no printer with a tray and no burning drive.
    EXPECT_TRUE(dialog->mediumUnavailableReason(0).isEmpty());
    for (int medium : {1, 2, 3})
        EXPECT_FALSE(dialog->mediumUnavailableReason(medium).isEmpty()) << medium;
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_FALSE(shownPrintDialog());
}

// Quit while a disc is burnt and the user keeps it running: the program and its window stay;
// a print being aborted lets the program quit once it has stopped.
TEST_F(DiscPrinting, QuitAsksTheDiscPrintersFirst)
{
    ASSERT_TRUE(window);
    CADocumentController *guard = CADocumentController::shared();
    ASSERT_TRUE(guard) << "the start-up makes the program's document controller";
    int reply = 0;
    CCDDirectDiscOutput::Backend printer;
    printer.drives = [] { return QList<CCDDirectDiscOutput::Drive>(); };
    printer.isPrinting = [](CCDDirectDiscOutput::Kind kind) { return kind == CCDDirectDiscOutput::Labelflash; };
    printer.terminateReply = [&reply](CCDDirectDiscOutput::Kind kind) { return kind == CCDDirectDiscOutput::Labelflash ? reply : 1; };
    CCDDirectDiscOutput::setBackend(printer);

    QPointer<QWidget> documentWindow = window->window();
    ASSERT_TRUE(trigger(item("Lumora", "Quit Lumora")));
    QTest::qWait(0);
    EXPECT_TRUE(documentWindow && documentWindow->isVisible()) << "the burn goes on, and so does the program";

    reply = 2;
    EXPECT_EQ(guard->applicationShouldTerminate(), CCDiscPrinter::TerminateLater);
    int quits = 0;
    QObject::connect(guard, &CADocumentController::terminateNow, guard, [&quits] { ++quits; }, Qt::SingleShotConnection);
    CCDDirectDiscOutput::quitMayProceed();
    EXPECT_EQ(quits, 1);
    // The program's own printers again: nothing prints, the quit goes ahead.
    CCDDirectDiscOutput::installDiscPrinters();
    EXPECT_EQ(guard->applicationShouldTerminate(), CCDiscPrinter::TerminateNow);
}

} // namespace
