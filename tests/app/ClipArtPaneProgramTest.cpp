// The Clip art pane of the running program: Window > Clipart > Smart Shapes shows the smart
// shapes (checked while they are shown) and Clipart Collection goes back to the categories.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "foundation/CAEnvironment.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/CCCatalogClipartController.h"
#include "media/CCPictBrowserView.h"
#include "media/CCPictCatalog.h"
#include "media/CCatalogTabView.h"
#include "shell/CCMainMenuBar.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>

using lumora::test::LumoraAppFixture;

namespace {

using ClipArtPaneProgram = LumoraAppFixture;

TEST_F(ClipArtPaneProgram, SmartShapesAndClipartCollectionChooseTheClipArtSubView)
{
    ASSERT_TRUE(window);
    // Another pane in front, collapsed: the item shows the clip-art pane again.
    window->selectSourceTab(QStringLiteral("design"));
    window->collapseClipartPanel();
    ASSERT_FALSE(window->isClipartPanelExpanded());

    struct Case
    {
        const char *title;
        const char *subView;
        bool smartShapesChecked;
    } cases[] = {{"Smart Shapes", "smart shapes", true}, {"Clipart Collection", "clipart", false},
                 {"Smart Shapes", "smart shapes", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(trigger(item("Window", "Clipart", c.title)));
        EXPECT_TRUE(window->isClipartPanelExpanded());
        EXPECT_EQ(window->sourceTab(), QStringLiteral("clipart"));
        CCatalogTabView *panel = CCatalogTabView::of(window);
        ASSERT_TRUE(panel && panel->clipartController());
        EXPECT_EQ(panel->selectedIdentifier(), QStringLiteral("clipart"));
        EXPECT_EQ(panel->clipartController()->clipartViewWithItemId(), QLatin1String(c.subView));
        EXPECT_EQ(CAEnvironment::clipartViewItemId(), QLatin1String(c.subView));
        CCPictBrowserView *browser = panel->clipartController()->pictBrowser();
        const bool shapes = c.smartShapesChecked;
        EXPECT_EQ(browser->categoryPopupButton()->currentText() == QLatin1String("Smart Shapes"), shapes);
        // The grid lists the shipped smart shapes, or a category's pictures.
        CCPictCatalog *catalog = browser->pictCatalog();
        ASSERT_GT(catalog->imagesCount(), 0);
        const QString first = catalog->cellAt(0)->imageRef();
        EXPECT_EQ(first.contains(QLatin1String("/BasicShapes/")), shapes) << first.toStdString();

        CCMainMenuBar::shared()->validateForDisplay();
        QAction *smartShapes = item("Window", "Clipart", "Smart Shapes");
        EXPECT_TRUE(smartShapes->isCheckable());
        EXPECT_EQ(smartShapes->isChecked(), shapes);
        EXPECT_FALSE(item("Window", "Clipart", "Clipart Collection")->isChecked());
    }
    // Collapsed, the pane shows nothing: no check mark.
    window->collapseClipartPanel();
    CCMainMenuBar::shared()->validateForDisplay();
    EXPECT_FALSE(item("Window", "Clipart", "Smart Shapes")->isChecked());
}

} // namespace
