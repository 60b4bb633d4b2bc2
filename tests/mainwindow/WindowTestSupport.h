#pragma once

#include "document/CADocument.h"
#include "mainwindow/CCMainWindowInstall.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCDocView.h"
#include "document/CCFormatsCatalogs.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreView.h"
#include "model/FTComponentClasses.h"
#include "shell/CCApplicationShell.h"
#include "shell/CCDocumentController.h"
#include "common/TestSupport.h"

#include <QApplication>
#include <QSettings>

#include <gtest/gtest.h>

namespace windowtest {

// Every test starts with fresh preferences, the formats installed and a document controller
// that records what it would show.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
        QSettings().clear();
        FTRegisterComponentClasses();
        CCInstallFormatsCatalogs();
        // The document windows and their command modules, as the start-up installs them.
        CCMainWindowInstall::install();
        documents = std::make_unique<CCDocumentController>();
        // The menu bar's commands, as the program's start-up registers them.
        CCApplicationShell::registerCommands();
        // Windows of edited documents close without asking.
        CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
        CCDocumentController::setAlert([this](QWidget *, const QString &title, const QString &text) {
            alerts << title + QStringLiteral(": ") + text;
        });
    }
    void TearDown() override
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<CCDocumentWindow *>(top))
                top->close();
        lumora::test::drainEvents();
        documents.reset();
        lumora::test::drainEvents();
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

    std::unique_ptr<CCDocumentController> documents;
    QStringList alerts;
};

} // namespace windowtest
