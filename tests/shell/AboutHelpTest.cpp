/*
 * Checks the about panel and the help button against the resources in the source tree. The panel
 * is first stepped by hand one tick at a time, then left to its timer, and finally shown through a
 * blocking call that a queued callback ends from inside. The help test swaps the opener for a
 * function that records addresses, so no viewer starts. Each test creates a ResourceFolder before
 * it touches a panel or a page.
 */
#include "shell/CCAboutController.h"
#include "widgets/CCHelpButton.h"

#include "common/TestSupport.h"
#include "foundation/FTBundle.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Counts the key presses that arrive at a window, then passes them on, so a test can tell whether
// a key meant for the panel leaked to its parent.
class KeyCounter : public QMainWindow
{
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++keys;
        QMainWindow::keyPressEvent(event);
    }
};

// The variable is set for the whole process and stays set when the object goes; the object has
// nothing to keep alive.
struct ResourceFolder
{
    ResourceFolder() { qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources")); }
};

} // namespace

TEST(About, VersionLineAndCreditsFramedByBlankLines)
{
    ResourceFolder resources;
    EXPECT_EQ(CCAboutPanel::versionLine(),
              QStringLiteral("Version %1 (v%2)")
                  .arg(FTBundleInfo(QStringLiteral("CFBundleShortVersionString")).toString(),
                       FTBundleInfo(QStringLiteral("CFBundleVersion")).toString()));
    const QString text = CCAboutPanel::textToScroll();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<br>").repeated(6)));
    EXPECT_TRUE(text.endsWith(QStringLiteral("<br>").repeated(7)));
    EXPECT_TRUE(text.contains(QStringLiteral("the Lumora developers")));
}

TEST(About, CreditsScrollAndStartAgainAtTheEnd)
{
    ResourceFolder resources;
    CCAboutPanel panel;
    panel.show();
    lumora::test::drainEvents();
    panel.stopScrollingAnimation();
    // The scroll bar has a usable range only after the panel is shown and its events are drained,
    // which is why the limit is read here.
    const int limit = panel.textView()->verticalScrollBar()->maximum();
    ASSERT_GT(limit, 0) << "the credits must be longer than the panel";

    // The first tick after a start does not move; then one point per tick.
    panel.scrollOneUnit();
    EXPECT_EQ(panel.scrollAmount(), 0);
    panel.scrollOneUnit();
    EXPECT_EQ(panel.scrollAmount(), 1);
    // At the limit the next tick goes back to 0 and counts as tick 1 of a new start, so it is the
    // tick after it that moves to 1.
    panel.setScrollAmount(limit);
    panel.scrollOneUnit();
    EXPECT_EQ(panel.scrollAmount(), 0);
    EXPECT_EQ(panel.tickCount(), 1);
    panel.scrollOneUnit();
    EXPECT_EQ(panel.scrollAmount(), 1);

    // The timer drives it while the panel is up.
    panel.startScrollingAnimation();
    EXPECT_TRUE(panel.isScrolling());
    QTest::qWait(300);
    EXPECT_GT(panel.scrollAmount(), 1);
    lumora::test::saveArtifact(panel.grab().toImage(), QStringLiteral("about-panel.png"));
    EXPECT_EQ(panel.versionField()->text(), CCAboutPanel::versionLine());
    EXPECT_EQ(panel.versionField()->palette().color(QPalette::WindowText), QColor(172, 195, 210));
}

TEST(About, AKeyClosesThePanelAndReachesNoOtherWindow)
{
    ResourceFolder resources;
    KeyCounter other;
    other.show();
    CCAboutPanel panel(&other);
    bool closed = false;
    int result = -1;
    // showPanel does not return until the panel closes, so the checks and the key press are queued
    // first and run inside its event loop.
    QTimer::singleShot(0, &panel, [&] {
        EXPECT_TRUE(panel.isVisible());
        EXPECT_TRUE(panel.isScrolling());
        QTest::keyClick(&panel, Qt::Key_Space);
        closed = !panel.isVisible();
    });
    result = panel.showPanel();
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(panel.isScrolling());
    EXPECT_EQ(other.keys, 0);

    // A click closes it too.
    QTimer::singleShot(0, &panel, [&] { QTest::mouseClick(panel.textView()->viewport(), Qt::LeftButton); });
    panel.showPanel();
    EXPECT_FALSE(panel.isVisible());
}

TEST(Help, AButtonOpensItsPageOfTheHelpBook)
{
    ResourceFolder resources;
    QList<QUrl> opened;
    setHelpOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    CCHelpButton button(QStringLiteral("objects_date_time.html"));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral(LUMORA_SOURCE_DIR "/resources/help/objects_date_time.html")));
    EXPECT_TRUE(QFileInfo(opened[0].toLocalFile()).isFile());

    // A page set in code replaces the first; a missing page and one outside the book open nothing.
    button.setPageName(QStringLiteral("import_photo.html"));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(opened.last().toLocalFile().endsWith(QStringLiteral("/help/import_photo.html")));
    // None of the three may reach the opener, so the list still holds the two pages from the
    // clicks.
    for (const char *page : {"no_such_page.html", "../Info.json", "/etc/passwd"}) {
        EXPECT_FALSE(GoToMyHelpAnchor(QString::fromLatin1(page))) << page;
    }
    EXPECT_EQ(opened.size(), 2);
    // The recording function refers to the local list and must not outlive it.
    setHelpOpener({});
}
