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
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSettings>

#include <gtest/gtest.h>

namespace windowtest {

constexpr Qt::DropActions kAnyDropAction = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// A drag of `data` entering the canvas and moving to a page point: the action the canvas shows.
inline Qt::DropAction dragOverCanvas(CCDocView *canvas, const QMimeData *data, QPointF page)
{
    const QPoint at = canvas->widgetPointFromPage(page).toPoint();
    QDragEnterEvent enter(at, kAnyDropAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    QDragMoveEvent move(at, kAnyDropAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
}

// The same drag, dropped at the page point.
inline void dropOnCanvas(CCDocView *canvas, const QMimeData *data, QPointF page)
{
    dragOverCanvas(canvas, data, page);
    QDropEvent drop(canvas->widgetPointFromPage(page), kAnyDropAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    lumora::test::drainEvents();
}

// The canvas's context menu for a right click at a widget point; null when none showed.
inline QMenu *canvasContextMenu(CCDocView *canvas, QPoint at)
{
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, canvas->mapToGlobal(at));
    QApplication::sendEvent(canvas, &e);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("canvasContextMenu") && w->isVisible())
            return static_cast<QMenu *>(w);
    return nullptr;
}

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
