// New document windows cascade from the window in front: one opened with Ctrl+N (File > New)
// lands a step right of and below the first, as one opened through File > Open does.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "mainwindow/CCMainWindowController.h"
#include "shell/CCDocumentController.h"
#include "widgets/CCWindowPlacement.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using lumora::test::LumoraAppFixture;

namespace {

using WindowCascade = LumoraAppFixture;

TEST_F(WindowCascade, CtrlNCascadesFromTheFirstWindow)
{
    ASSERT_TRUE(window);
    QWidget *first = window->window();
    QApplication::setActiveWindow(first);
    window->windowDidBecomeMain();
    lumora::test::drainEvents();
    const QPoint firstCorner = first->frameGeometry().topLeft();
    const auto before = documents()->documents().size();
    QTest::keyClick(first, Qt::Key_N, Qt::ControlModifier);
    lumora::test::drainEvents();
    ASSERT_EQ(documents()->documents().size(), before + 1);
    auto *added = dynamic_cast<CCMainWindowController *>(documents()->documents().back()->windowController());
    ASSERT_TRUE(added && added != window);
    QTest::qWait(20);
    lumora::test::drainEvents();
    const QPoint corner = added->window()->frameGeometry().topLeft();
    EXPECT_EQ(corner - firstCorner, QPoint(CCWindowPlacement::kCascadeStep, CCWindowPlacement::kCascadeStep))
        << "first at " << firstCorner.x() << "," << firstCorner.y() << ", the new one at " << corner.x() << "," << corner.y();
}

} // namespace
