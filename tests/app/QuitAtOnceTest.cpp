// How the program ends after a quit: at once, unless something still needs the application's
// own teardown.

#include "app/LumoraProgram.h"
#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "mainwindow/CCMainWindowController.h"
#include "shell/CCMainMenuBar.h"

#include <QClipboard>
#include <QGuiApplication>

using lumora::test::LumoraAppFixture;

using QuitAtOnce = LumoraAppFixture;

// What the user copied outlives the program: on a display, Qt hands a clipboard the program owns
// to the desktop's clipboard manager as the application is destroyed, so a quit after Edit > Copy
// takes the application down rather than ending the process at once.
TEST_F(QuitAtOnce, NotWhileTheProgramOwnsTheClipboard)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "run on an X display (QuitAtOnce.OnADisplay): the offscreen platform's clipboard is no one's";
    ASSERT_TRUE(window);
    QGuiApplication::clipboard()->clear(); // nothing of the program's own on it
    lumora::test::drainEvents();
    ASSERT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
    EXPECT_TRUE(LumoraProgram::mayEndAtOnce());

    ASSERT_TRUE(trigger(item("Edit", "Select All")));
    lumora::test::drainEvents();
    CCMainMenuBar::shared()->validateForDisplay();
    ASSERT_TRUE(trigger(item("Edit", "Copy")));
    lumora::test::drainEvents();
    ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
    EXPECT_FALSE(LumoraProgram::mayEndAtOnce());
}
