// The map sheet in the assembled program: the start-up offers Insert > Image > Map… (the map
// module lies beside the program) and loads no web engine; the sheet itself runs under a display
// in tests/media/map.

#include "common/LumoraAppFixture.h"
#include "mainwindow/CCMainWindowController.h"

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
