#pragma once

#include "document/CADocument.h"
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
        documents = lumora::test::LumoraAppFixture::startProgram();
        ASSERT_TRUE(documents);
        lumora::test::LumoraAppFixture::resetProgram();
        // Windows of edited documents close without asking.
        CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
        CCDocumentController::setAlert([this](QWidget *, const QString &title, const QString &text) {
            alerts << title + QStringLiteral(": ") + text;
        });
    }
    void TearDown() override { lumora::test::LumoraAppFixture::resetProgram(); }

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

    // The program's own.
    CCDocumentController *documents = nullptr;
    QStringList alerts;
};

} // namespace windowtest
