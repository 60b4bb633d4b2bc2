#include "shell/CCApplicationShell.h"

#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "mainwindow/CCFormatsCatalogs.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/FTComponentClasses.h"
#include "shell/CCDMainPropertiesController.h"
#include "shell/CCDocumentController.h"
#include "shell/CCHelpButton.h"
#include "shell/CCMainMenuBar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ShellCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
        FTRegisterComponentClasses();
        CCInstallFormatsCatalogs();
        documents = std::make_unique<CCDocumentController>();
        menu = CCMainMenuBar::shared();
        CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
    }
    void TearDown() override
    {
        for (CADocument *document : documents->documents())
            if (auto *c = dynamic_cast<CCMainWindowController *>(document->windowController()))
                c->close();
        CCDMainPropertiesController::properties()->close();
        lumora::test::drainEvents();
        documents.reset();
        lumora::test::drainEvents();
    }
    std::unique_ptr<CCDocumentController> documents;
    CCMainMenuBar *menu = nullptr;
};

} // namespace

TEST_F(ShellCommands, DocumentWindowsCarryTheMenuBarAndItsItemsWork)
{
    menu->itemFor(QStringLiteral("newDocument:"))->trigger();
    ASSERT_EQ(documents->documents().size(), 1);
    auto *controller = dynamic_cast<CCMainWindowController *>(documents->documents().first()->windowController());
    ASSERT_TRUE(controller);
    QMainWindow *window = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    lumora::test::drainEvents();

    QStringList titles;
    for (QAction *item : window->menuBar()->actions())
        if (item->isVisible())
            titles << item->text();
    // Nothing of Insert is answered yet.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Lumora"), QStringLiteral("File"), QStringLiteral("Edit"),
                                   QStringLiteral("View"), QStringLiteral("Format"),
                                   QStringLiteral("Window"), QStringLiteral("Help")}));
    // Items whose owner has not landed are hidden, never dead.
    for (const char *waiting : {"printDocument:", "calibratePrinter:", "musicButton:", "generatorsCollection:",
                                "runAssistant:", "toggleInspector:", "cut:"})
        EXPECT_FALSE(menu->itemFor(QString::fromLatin1(waiting))->isVisible()) << waiting;

    // Fit Width writes the window's key; the item shows the state.
    QAction *fitWidth = menu->itemFor(QStringLiteral("zoomFitWidth"));
    ASSERT_TRUE(fitWidth->isVisible() && fitWidth->isEnabled());
    fitWidth->trigger();
    EXPECT_EQ(controller->fitSizeMode(), 1);
    EXPECT_TRUE(fitWidth->isChecked());

    // Zoom through the real shortcut of the window's menu bar.
    const float before = controller->zoomPercent();
    controller->zoomFit(1, true);
    QTest::keyClick(window, Qt::Key_Plus, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_GT(controller->zoomPercent(), before);

    // Ctrl+W closes the document window.
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    lumora::test::drainEvents();
    EXPECT_TRUE(documents->documents().isEmpty());
}

TEST_F(ShellCommands, PreferencesAndHelpFromTheMenu)
{
    menu->itemFor(QStringLiteral("showPreferences:"))->trigger();
    EXPECT_TRUE(CCDMainPropertiesController::properties()->isVisible());

    QList<QUrl> opened;
    setHelpOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    QAction *help = menu->itemFor(QStringLiteral("showHelp:"));
    ASSERT_TRUE(help->isVisible());
    EXPECT_EQ(help->text(), QStringLiteral("Lumora Help"));
    help->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("/help/index.html")));
    setHelpOpener({});
}
