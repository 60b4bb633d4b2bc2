#include "InspectorTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QToolBar>

using namespace inspectortest;

TEST_F(InspectorTest, MenuKeysShowHideAndSwitchSheetsWithTheTitleFollowing)
{
    CCMainMenuBar *bar = CCMainMenuBar::shared();
    QAction *toggle = bar->itemFor(QStringLiteral("toggleInspector:"));
    ASSERT_NE(toggle, nullptr);
    bar->validate();
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_EQ(toggle->text(), QStringLiteral("Hide Inspector"));

    QApplication::setActiveWindow(controller->window());
    QTest::keyClick(controller->window(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    lumora::test::drainEvents();
    EXPECT_FALSE(inspector->isVisible());
    EXPECT_EQ(toggle->text(), QStringLiteral("Show Inspector"));

    // Ctrl+2 shows it on Geometry; every sheet key switches and the title follows.
    const char *titles[] = {"Design Element", "Geometry", "Fill & Shadow", "Image", "Text", "Alignment"};
    for (int i : {1, 0, 2, 3, 4, 5}) {
        QTest::keyClick(controller->window(), Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
        lumora::test::drainEvents();
        EXPECT_TRUE(inspector->isVisible());
        EXPECT_EQ(inspector->window()->windowTitle(), QString::fromLatin1(titles[i]));
        EXPECT_TRUE(inspector->toolbarItem(InspectorController::sheetIdentifiers().at(i))->isChecked());
        const QList<QAction *> items = inspector->sheetMenuItems();
        for (int k = 0; k < items.size(); ++k)
            EXPECT_EQ(items[k]->isChecked(), k == i);
    }
    // The toolbar switches too, and the choice is stored.
    inspector->toolbarItem(QStringLiteral("geometry"))->trigger();
    EXPECT_EQ(inspector->window()->windowTitle(), QStringLiteral("Geometry"));
    inspector->saveDefaults();
    EXPECT_EQ(QSettings().value(QStringLiteral("FTPropertiesSelectedSheet")).toString(), QStringLiteral("geometry"));
    EXPECT_TRUE(QSettings().value(QStringLiteral("FTPropertiesWindowVisible")).toBool());

    // The keys work while the inspector has the keyboard.
    QApplication::setActiveWindow(inspector->window());
    QTest::keyClick(inspector->window(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    lumora::test::drainEvents();
    EXPECT_FALSE(inspector->isVisible());
    // No sheet item shows the tick while the inspector is hidden.
    for (QAction *item : inspector->sheetMenuItems())
        EXPECT_FALSE(item->isChecked());
}

TEST_F(InspectorTest, AnUnknownStoredSheetOpensOnDesignElementAndMissingVisibilityShows)
{
    QSettings settings;
    settings.setValue(QStringLiteral("FTPropertiesSelectedSheet"), QStringLiteral("nonsense"));
    settings.remove(QStringLiteral("FTPropertiesWindowVisible"));
    InspectorController::initialize();
    EXPECT_EQ(settings.value(QStringLiteral("FTPropertiesSelectedSheet")).toString(), QStringLiteral("document"));
    EXPECT_TRUE(settings.value(QStringLiteral("FTPropertiesWindowVisible")).toBool());
    inspector->setVisible(false);
    inspector->applyDefaults();
    EXPECT_TRUE(inspector->isVisible());
}

TEST_F(InspectorTest, TheWindowIsAToolThatTakesNoFocusWhenShown)
{
    InspectorWindow *w = inspector->window();
    EXPECT_TRUE(w->windowFlags() & Qt::Tool);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    QToolBar *bar = inspector->toolbar();
    EXPECT_EQ(bar->actions().size(), 6);
    for (QAction *item : bar->actions()) {
        EXPECT_TRUE(item->isCheckable());
        EXPECT_FALSE(item->icon().isNull());
    }
}
