#include "InspectorTestSupport.h"

#include "document/CComponent.h"
#include "inspector/IColorWell.h"
#include "mainwindow/CCColorPanel.h"
#include "shell/CCMainMenuBar.h"
#include "text/editor/CCTextView.h"
#include "widgets/CCNumberFormatter.h"

#include <QAction>
#include <QColorDialog>
#include <QMenu>
#include <QSettings>
#include <QToolBar>

#include <algorithm>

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

// Document windows leave the inspector room for its widest sheet before any sheet is built: that
// width is the widest the window takes for a sheet as built.
TEST_F(InspectorTest, TheWidestSheetIsAsWideAsDocumentWindowsLeaveRoomFor)
{
    int widest = 0;
    for (const QString &sheet : InspectorController::sheetIdentifiers()) {
        inspector->changeSheet(sheet);
        lumora::test::drainEvents();
        SCOPED_TRACE(sheet.toStdString());
        EXPECT_LE(inspector->window()->width(), InspectorController::kWidestSheetWidth);
        widest = std::max(widest, inspector->window()->width());
    }
    EXPECT_EQ(widest, InspectorController::kWidestSheetWidth);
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
    // Its frame is kept under "Properties".
    w->move(123, 145);
    lumora::test::drainEvents();
    EXPECT_TRUE(QSettings().value(QStringLiteral("NSWindow Frame Properties")).toString().startsWith(QStringLiteral("123 145 ")));
    EXPECT_TRUE(w->windowFlags() & Qt::Tool);
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(w->testAttribute(Qt::WA_QuitOnClose));
    QToolBar *bar = inspector->toolbar();
    EXPECT_EQ(bar->actions().size(), 6);
    for (QAction *item : bar->actions()) {
        EXPECT_TRUE(item->isCheckable());
        EXPECT_FALSE(item->icon().isNull());
    }
}

// The inspector edits the front one of two documents, and is disabled with none.
TEST_F(InspectorTest, ItFollowsTheFrontOfTwoDocuments)
{
    CFTFilledBasicShape *first = shape(10, 10, 40, 30);
    select({first});
    CCMainWindowController *second = openWindow();
    auto *other = new CFTFilledBasicShape(10, 10, 90, 30, nullptr);
    second->ftDocument()->AddObject(other, 0, false, false);
    second->ftView()->select(other);
    lumora::test::drainEvents();
    showSheet("geometry");
    auto *width = outlet<QLineEdit>("_geomWTextField");
    CCNumberFormatter *f = CCNumberFormatter::formatterOf(width);
    ASSERT_TRUE(f);
    EXPECT_EQ(width->text(), f->stringForObjectValue(90.0));

    QApplication::setActiveWindow(controller->window());
    lumora::test::drainEvents();
    EXPECT_EQ(width->text(), f->stringForObjectValue(40.0));
    // Activating the inspector keeps the document in front.
    QApplication::setActiveWindow(inspector->window());
    lumora::test::drainEvents();
    EXPECT_TRUE(width->isEnabled());
    EXPECT_EQ(width->text(), f->stringForObjectValue(40.0));

    second->setCloseGuard({});
    second->window()->close();
    controller->window()->close();
    lumora::test::drainEvents();
    EXPECT_FALSE(width->isEnabled());
    EXPECT_TRUE(width->text().isEmpty());
}

// One colour well is active at a time; the panel's colour goes to that well's key for every
// selected object as one step, and not to the document's own colour handling.
TEST_F(InspectorTest, ColourWellsTakeThePanelsColourOneAtATime)
{
    CFTFilledBasicShape *a = shape(10, 10), *b = shape(80, 10);
    select({a, b});
    KeyValueApplication::instance()->setValueForKeyPath(true, selCompKey(".hasShadow"));
    lumora::test::drainEvents();
    showSheet("graphic");
    auto *shadow = outlet<IColorWell>("_shadowColorColorWell");
    auto *lineWell = outlet<IColorWell>("_lineColorColorWell");
    QTest::mouseClick(shadow, Qt::LeftButton);
    EXPECT_TRUE(shadow->isActive());
    EXPECT_TRUE(inspector->isActiveColor());
    EXPECT_FALSE(inspector->isActiveTextColor());
    EXPECT_TRUE(CCTextView::isOtherColorWellActive());
    QTest::mouseClick(lineWell, Qt::LeftButton);
    EXPECT_TRUE(lineWell->isActive());
    EXPECT_FALSE(shadow->isActive());

    undo()->removeAllActions();
    CCColorPanel::shared()->dialog()->setCurrentColor(QColor(0, 128, 0));
    lumora::test::drainEvents();
    for (CFTComponent *c : {static_cast<CFTComponent *>(a), static_cast<CFTComponent *>(b)})
        EXPECT_EQ(CComponent::componentWithFTComponent(c)->valueForKey(QStringLiteral("strokeColor")).value<QColor>(),
                  QColor(0, 128, 0));
    undo()->undo();
    lumora::test::drainEvents();
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_NE(CComponent::componentWithFTComponent(a)->valueForKey(QStringLiteral("strokeColor")).value<QColor>(),
              QColor(0, 128, 0));
    // A second click lets go; the document takes the panel's colours again.
    QTest::mouseClick(lineWell, Qt::LeftButton);
    EXPECT_FALSE(inspector->isActiveColor());
    CCColorPanel::shared()->dialog()->hide();
}

// Quit keeps the inspector as the user left it, although closing the windows hides it, and the
// first document window of the next launch shows it again.
TEST_F(InspectorTest, QuitKeepsTheInspectorAndTheNextLaunchShowsIt)
{
    EXPECT_TRUE(CCMainWindowController::firstWindowUpdateDone());
    inspector->toolbarItem(QStringLiteral("image"))->trigger();
    ASSERT_TRUE(inspector->isVisible());
    QSettings().setValue(QStringLiteral("FTPropertiesWindowVisible"), false);
    CCMainMenuBar::shared()->itemFor(QStringLiteral("terminate:"))->trigger();
    lumora::test::drainEvents();
    EXPECT_FALSE(inspector->isVisible());
    EXPECT_TRUE(QSettings().value(QStringLiteral("FTPropertiesWindowVisible")).toBool());
    EXPECT_EQ(QSettings().value(QStringLiteral("FTPropertiesSelectedSheet")).toString(), QStringLiteral("image"));
}
