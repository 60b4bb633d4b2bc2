#pragma once

#include "document/CADocument.h"
#include "document/CCFormatsCatalogs.h"
#include "mainwindow/CCMainWindowInstall.h"
#include "model/FTComponentClasses.h"
#include "shell/CCApplicationShell.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreView.h"
#include "shell/CCDocumentController.h"
#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QSettings>

#include <gtest/gtest.h>

namespace windowtest {

// Every test runs in the assembled program (started as main() starts it, once per process) with
// fresh preferences and no window open, and its document controller records what it would show.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
        if (handAssembled) {
            QSettings().clear();
            FTRegisterComponentClasses();
            CCInstallFormatsCatalogs();
            CCMainWindowInstall::install();
            ownDocuments = std::make_unique<CCDocumentController>();
            documents = ownDocuments.get();
            CCApplicationShell::registerCommands();
        } else {
            documents = lumora::test::LumoraAppFixture::startProgram();
            ASSERT_TRUE(documents);
            lumora::test::LumoraAppFixture::resetProgram();
        }
        // Windows of edited documents close without asking.
        CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
        CCDocumentController::setAlert([this](QWidget *, const QString &title, const QString &text) {
            alerts << title + QStringLiteral(": ") + text;
        });
    }
    void TearDown() override
    {
        if (!handAssembled) {
            lumora::test::LumoraAppFixture::resetProgram();
            return;
        }
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<CCDocumentWindow *>(top))
                top->close();
        lumora::test::drainEvents();
        ownDocuments.reset();
        lumora::test::drainEvents();
        CCDocumentController::setAlert({});
    }

    // A new untitled window of a fixed size at a display factor of 1.
    CCMainWindowController *openWindow(QSize size = QSize(1000, 700))
    {
        CADocument *document = documents->openUntitledDocument();
        auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
        controller->window()->resize(size);
        controller->docView()->setDisplayModeFactor(1);
        QApplication::setActiveWindow(controller->window());
        lumora::test::drainEvents();
        controller->setupGeometryForDisplayCurrentPage();
        return controller;
    }

    // Set before SetUp by the inspector's tests, which do not run in the assembled program yet:
    // the windows and the menu bar's commands installed by hand, a document controller of their own.
    bool handAssembled = false;
    // The program's own (or the hand-assembled one's).
    CCDocumentController *documents = nullptr;
    std::unique_ptr<CCDocumentController> ownDocuments;
    QStringList alerts;
};

} // namespace windowtest
