// Insert > Image > Search on the Internet… in the assembled program: the keywords sheet, then
// the clip-art pane's grid filled from a loopback image search service; a click on a result
// puts its placeholder picture into the design.

#include "../mainwindow/ModalAnswers.h"
#include "../media/ImageSearchMockServer.h"
#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/CCCatalogClipartController.h"
#include "media/CCPictBrowserView.h"
#include "media/CCPictCatalog.h"
#include "media/CCatalogTabView.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "platform/UndoManager.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSslConfiguration>
#include <QTest>

using lumora::test::LumoraAppFixture;
using windowtest::ModalAnswers;

namespace {

using WebImageSearchProgram = LumoraAppFixture;

TEST_F(WebImageSearchProgram, SearchOnTheInternetFillsTheClipArtPaneAndAClickInsertsTheResult)
{
    ASSERT_TRUE(window);
    ImageSearchMockServer server;
    server.total = 12;
    const QSslConfiguration old = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(server.clientConfiguration());
    QSettings().setValue(QStringLiteral("FTImageSearchHost"), server.host());

    // Cancel first: nothing is searched.
    ModalAnswers answers;
    answers.then([](QWidget *w) {
        auto *cancel = w->findChild<QPushButton *>(QStringLiteral("searchInternetCancel"));
        ASSERT_TRUE(cancel);
        cancel->click();
    });
    ASSERT_TRUE(trigger(item("Insert", "Image", "Search on the Internet…")));
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    lumora::test::drainEvents();
    EXPECT_TRUE(server.starts.isEmpty());

    QString label;
    answers.then([&label](QWidget *w) {
        label = w->findChild<QLabel *>()->text();
        w->findChild<QLineEdit *>(QStringLiteral("searchInternetField"))->setText(QStringLiteral("old cameras"));
        w->findChild<QPushButton *>(QStringLiteral("searchInternetOK"))->click();
    });
    ASSERT_TRUE(trigger(item("Insert", "Image", "Search on the Internet…")));
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    EXPECT_EQ(label, QStringLiteral("Enter keywords for the Internet search:"));

    // The clip-art pane shows the results.
    EXPECT_EQ(window->sourceTab(), QStringLiteral("clipart"));
    CCatalogTabView *panel = CCatalogTabView::of(window);
    ASSERT_TRUE(panel && panel->clipartController());
    CCPictBrowserView *browser = panel->clipartController()->pictBrowser();
    CCPictCatalog *catalog = browser->pictCatalog();
    QTRY_COMPARE_WITH_TIMEOUT(catalog->imagesCount(), 12, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!catalog->cellAt(11)->displayImage().isNull(), 20000);
    EXPECT_EQ(server.queries.value(0), QStringLiteral("old cameras"));
    EXPECT_EQ(server.starts, (QList<int> {0, 8}));

    // A click on the first result inserts its placeholder, one undo step.
    window->ftView()->deselectAll();
    const QPoint at = CCPictCell::pictureRect(catalog->cellFrame(0)).center().toPoint();
    QTest::mouseClick(catalog, Qt::LeftButton, {}, at);
    lumora::test::drainEvents();
    ASSERT_EQ(window->ftView()->selection.size(), size_t(1));
    auto *picture = dynamic_cast<CFTPicture *>(window->ftView()->selection.front());
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->objectImage()->name().startsWith(QStringLiteral("PREFIX_URL")));
    EXPECT_EQ(window->undoManager()->undoActionName(), QStringLiteral("Insert"));

    QSettings().remove(QStringLiteral("FTImageSearchHost"));
    QSslConfiguration::setDefaultConfiguration(old);
}

} // namespace
