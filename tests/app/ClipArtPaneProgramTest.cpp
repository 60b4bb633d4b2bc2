// The Clip art pane of the running program: Window > Clipart > Smart Shapes shows the smart
// shapes (checked while they are shown) and Clipart Collection goes back to the categories; in a
// fresh home the pane's first category shows pictures that draw.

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
#include <QSettings>
#include <QTest>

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

// A newcomer's first look: in a fresh home the Clip art pane opens on a category whose pictures
// all draw something (the library leaves out pictures that draw blank), and every category of
// the pop-up holds pictures.
TEST_F(ClipArtPaneProgram, TheFirstCategoryInAFreshHomeShowsPictures)
{
    ASSERT_TRUE(window);
    QSettings().remove(QStringLiteral("ClipArtCategoryIndex"));
    CAEnvironment::setClipartViewItemId(QStringLiteral("clipart"));
    window->window()->resize(1100, 760);
    ASSERT_TRUE(trigger(item("Window", "Clipart", "Clipart Collection")));
    CCatalogTabView *panel = CCatalogTabView::of(window);
    ASSERT_TRUE(panel && panel->clipartController());
    CCPictBrowserView *browser = panel->clipartController()->pictBrowser();
    QComboBox *popup = browser->categoryPopupButton();
    const QString first = popup->currentText();
    SCOPED_TRACE(first.toStdString());
    ASSERT_GE(popup->currentIndex(), 2) << "a category, not the smart shapes";
    ASSERT_LT(popup->currentIndex(), popup->count() - 1) << "a category, not the search result";

    CCPictCatalog *catalog = browser->pictCatalog();
    ASSERT_GT(catalog->imagesCount(), 0);
    // The first screen's thumbnails, as they arrive: each draws something on its white.
    const int shown = std::min(catalog->imagesCount(), 12);
    catalog->grab();
    for (int i = 0; i < shown; ++i) {
        SCOPED_TRACE(i);
        QTRY_VERIFY_WITH_TIMEOUT(!catalog->cellAt(i)->displayImage().isNull(), 20000);
        const QImage thumb = catalog->cellAt(i)->displayImage().convertToFormat(QImage::Format_RGB32);
        int marked = 0;
        for (int y = 0; y < thumb.height(); ++y)
            for (int x = 0; x < thumb.width(); ++x) {
                const QRgb p = thumb.pixel(x, y);
                if (qRed(p) < 240 || qGreen(p) < 240 || qBlue(p) < 240)
                    ++marked;
            }
        EXPECT_GT(marked, 0) << catalog->cellAt(i)->imageRef().toStdString() << " draws blank";
    }
    lumora::test::drainEvents();
    lumora::test::saveArtifact(window->window()->grab().toImage(), QStringLiteral("clipart-pane-fresh-home.png"));

    // Every category of the pop-up has pictures in the library.
    for (int index = 2; index < popup->count() - 1; ++index) {
        if (popup->itemText(index).isEmpty())
            continue; // the separator
        popup->setCurrentIndex(index);
        Q_EMIT popup->activated(index);
        EXPECT_GT(catalog->imagesCount(), 0) << popup->itemText(index).toStdString();
    }
}

} // namespace
