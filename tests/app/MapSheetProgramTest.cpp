// The map sheet in the assembled program: the start-up offers Insert > Image > Map… (the map
// module lies beside the program) and loads no web engine; the map it hands back goes on the
// printable surface. The sheet itself runs under a display in tests/media/map.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "foundation/CDDImage.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/web/CGoogleMapsBrowserController.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "platform/UndoManager.h"

#include <QImage>
#include <QPainterPath>

#include <QFile>
#include <QTest>

using lumora::test::LumoraAppFixture;

namespace {

using MapSheetProgram = LumoraAppFixture;

TEST_F(MapSheetProgram, InsertImageOffersTheMapAndTheLaunchLoadsNoWebEngine)
{
    ASSERT_TRUE(window);
    QAction *map = item("Insert", "Image", "Map…");
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    EXPECT_TRUE(map->isEnabled());

    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    EXPECT_FALSE(loaded.contains("WebEngine")) << "Chromium is loaded only when a map sheet opens";
    EXPECT_FALSE(loaded.contains("lumora-map.so"));
}

} // namespace

namespace {

// The map the sheet hands back goes where the design element prints: on the fixture's disc, of
// the view's shape and as large as the printable ring allows, its mark (the middle) and its
// attribution (the bottom-right corner) neither in the hole nor past the rim; one undo step
// "Insert" takes it out again.
TEST_F(MapSheetProgram, TheMapGoesOnThePrintableSurfaceWithItsMarkAndAttribution)
{
    ASSERT_TRUE(window);
    CFTCoreView *view = window->ftView();
    ASSERT_TRUE(view);
    QImage drawn(CGoogleMapsBrowserController::placedPixels(), QImage::Format_RGB32);
    drawn.fill(QColor(236, 232, 222));
    const auto before = view->GetCurrentComponents().size();
    ASSERT_TRUE(CGoogleMapsBrowserController::insertMapPicture(window, CDDImage::fromImage(drawn)));
    lumora::test::drainEvents();
    ASSERT_EQ(view->GetCurrentComponents().size(), before + 1);
    auto *picture = dynamic_cast<CFTPicture *>(view->GetCurrentComponents().back());
    ASSERT_TRUE(picture);
    const QRectF placed(picture->GetOriginX(), picture->GetOriginY(), picture->GetSizeX(), picture->GetSizeY());
    EXPECT_NEAR(placed.width() / placed.height(), 500.0 / 300.0, 1e-6);
    EXPECT_LE(placed.width(), 500);
    EXPECT_GE(placed.width(), 120) << "as large as the printable surface allows";
    const QPainterPath surface =
        CCDocView::surfacePathForRect(QRectF(0, 0, view->getDocumentSizeX(), view->getDocumentSizeY()), window->ftDocument(), 0);
    ASSERT_FALSE(surface.isEmpty());
    const double s = placed.width() / 500; // points of the placed map per point of the view
    EXPECT_TRUE(surface.contains(placed.topLeft() + QPointF(250, 135) * s)) << "the mark";
    EXPECT_TRUE(surface.contains(QRectF(placed.topLeft() + QPointF(300, 290) * s, QSizeF(200, 10) * s))) << "the attribution";
    EXPECT_TRUE(surface.contains(placed));
    EXPECT_EQ(window->undoManager()->undoActionName(), QStringLiteral("Insert"));
    window->undoManager()->undo();
    lumora::test::drainEvents();
    EXPECT_EQ(view->GetCurrentComponents().size(), before);
}

} // namespace
