// The program as the start-up assembles it: names, icon and the desktop entry it belongs to.

#include "app/LumoraProgram.h"
#include "common/LumoraAppFixture.h"
#include "mainwindow/CCMainWindowController.h"

#include <QApplication>
#include <QGuiApplication>

using lumora::test::LumoraAppFixture;

using Program = LumoraAppFixture;

TEST_F(Program, TheDocumentWindowCarriesTheProgramsIconAndDesktopEntry)
{
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("lumora"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Lumora"));
    const QIcon icon = LumoraProgram::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(64, 64).isNull());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->window()->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}
