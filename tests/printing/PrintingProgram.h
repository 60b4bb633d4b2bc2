#pragma once
// The printing tests that reach File > Print…, Calibrate Printer… and Export… run in the
// assembled program, started as main() starts it (once per process): the project under test
// opens in a document window of the program's document controller, and the items are
// triggered through the real menu bar.
#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"

#include "document/CADocument.h"
#include "mainwindow/CCMainWindowController.h"
#include "printing/ui/CCDPrintViewController.h"
#include "shell/CCDocumentController.h"
#include "shell/CCMainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace printprogram {

// Starts the program when no test of this process has, and puts it back as the start-up left
// it (no window, preferences as seeded). Edited documents close without asking.
inline CCDocumentController *startProgram()
{
    if (qEnvironmentVariableIsEmpty("LUMORA_RESOURCE_DIR"))
        qputenv("LUMORA_RESOURCE_DIR", QByteArrayLiteral(LUMORA_SOURCE_DIR "/resources"));
    CCDocumentController *documents = lumora::test::LumoraAppFixture::startProgram();
    if (!documents)
        return nullptr;
    lumora::test::LumoraAppFixture::resetProgram(false);
    CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
    return documents;
}

// Closes every window the test left open.
inline void closeProgramWindows()
{
    lumora::test::LumoraAppFixture::closeAll();
}

// The document window of `document`, or null.
inline CCMainWindowController *windowOf(CADocument *document)
{
    return document ? dynamic_cast<CCMainWindowController *>(document->windowController()) : nullptr;
}

// Brings the window of `document` to the front, as a click on it does.
inline void bringToFront(CADocument *document)
{
    CCMainWindowController *controller = windowOf(document);
    if (!controller)
        return;
    // What is pending from a dialog that just closed runs first.
    lumora::test::drainEvents();
    QApplication::setActiveWindow(controller->window());
    lumora::test::drainEvents();
    controller->windowDidBecomeMain();
}

// Opens the window of a project made by the test, through the program's document controller
// (as the new-project assistant hands over its project); the program owns the document from
// then on and it goes with its window. Null when no window opened.
inline CADocument *openInWindow(std::unique_ptr<CADocument> project)
{
    CCDocumentController *documents = lumora::test::LumoraAppFixture::documents();
    if (!documents || !project)
        return nullptr;
    CADocument *shown = documents->addDocument(project.release());
    if (!shown)
        return nullptr;
    CCMainWindowController *controller = windowOf(shown);
    if (!controller || !QTest::qWaitForWindowExposed(controller->window()))
        return nullptr;
    bringToFront(shown);
    return shown;
}

// Triggers the menu bar's item of `command` ("printDocument:", "calibratePrinter:",
// "saveDocumentTo:") for the window of `document`, validated as a shown menu does; false when
// the item is hidden or disabled (nothing is triggered then).
inline bool triggerMenuItem(CADocument *document, const QString &command)
{
    bringToFront(document);
    CCMainMenuBar *menu = CCMainMenuBar::shared();
    QAction *item = menu->itemFor(command);
    if (!item)
        return false;
    menu->validateForDisplay();
    if (!item->isVisible() || !item->isEnabled()) {
        ADD_FAILURE() << command.toStdString() << (item->isVisible() ? " is disabled" : " is hidden") << "; modal: "
                      << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "none");
        return false;
    }
    item->trigger();
    return true;
}

// The print dialog shown over the window of `document`, or null.
inline CCDPrintViewController *shownPrintDialogOf(CADocument *document)
{
    CCMainWindowController *controller = windowOf(document);
    if (!controller)
        return nullptr;
    for (auto *dialog : controller->window()->findChildren<CCDPrintViewController *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// File > Print… for the window of `document`: the print dialog it shows, or null.
inline CCDPrintViewController *filePrint(CADocument *document)
{
    if (!triggerMenuItem(document, QStringLiteral("printDocument:")))
        return nullptr;
    return shownPrintDialogOf(document);
}

} // namespace printprogram
