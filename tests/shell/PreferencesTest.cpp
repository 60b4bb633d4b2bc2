/*
 * Drives the preferences window as a user would and checks that each change takes effect at once.
 * A control's change goes into QSettings and, depending on the setting, on to CCEnvironment, the
 * open document windows, the documents' autosaving or the shared menu bar; the tests read the far
 * end of that path. The fixture starts the whole program, resets it, and shows the one shared
 * preferences controller. Because controller and settings are shared, tests set a known state
 * first or toggle back to where they began.
 */
#include "shell/CCDMainPropertiesController.h"

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "document/ui/CCDocumentSaving.h"
#include "foundation/CAEnvironment.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "shell/CCDocumentController.h"
#include "widgets/CCHelpButton.h"
#include "shell/CCMainMenuBar.h"
#include "shell/CCUpdater.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget still paints; true would swallow the paint.
        return false;
    }
};

// Picks the entry by its data id and not by its row. setCurrentIndex() alone does not emit
// activated(), which Qt keeps for choices made by the user, so the signal is sent by hand.
void choose(QComboBox *popUp, int id)
{
    const int index = popUp->findData(id);
    // findData() gives -1 for an id that is not in the list.
    ASSERT_GE(index, 0);
    popUp->setCurrentIndex(index);
    Q_EMIT popUp->activated(index);
}

class Preferences : public ::testing::Test
{
protected:
    // The assembled program, started as main() starts it, with no window but the preferences.
    void SetUp() override
    {
        // Set before the program starts, so that it is in place for whatever is loaded during the
        // start.
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
        documents = lumora::test::LumoraAppFixture::startProgram();
        ASSERT_TRUE(documents);
        lumora::test::LumoraAppFixture::resetProgram(false);
        // Edited documents close without asking.
        CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
        // Made (when first asked for) in the program's preferences.
        prefs = CCDMainPropertiesController::properties();
        prefs->showWindow();
    }
    void TearDown() override { lumora::test::LumoraAppFixture::resetProgram(); }
    CCDMainPropertiesController *prefs = nullptr;
    // The program's own.
    CCDocumentController *documents = nullptr;
};

} // namespace

// Does not use the fixture, which would already have started the program and made the controller.
// The settings must be cleared before the controller is made, because the defaults are written
// while it is being made.
TEST(PreferencesFirstLaunch, DefaultsAreWrittenWhenTheControllerIsMade)
{
    QSettings().clear();
    // Made afresh, as at a first launch (a program started earlier in the process made one).
    CCDMainPropertiesController::resetForTesting();
    CCDMainPropertiesController *prefs = CCDMainPropertiesController::properties();
    QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("FTAssistantStart")).toBool(), true);
    EXPECT_EQ(settings.value(QStringLiteral("FTVectorPrinting")).toBool(), true);
    // A missing value also reads as false, so only contains() proves that this default was
    // written. For the two settings above, true is proof enough.
    ASSERT_TRUE(settings.contains(QStringLiteral("FTAppleScriptImport")));
    EXPECT_EQ(settings.value(QStringLiteral("FTAppleScriptImport")).toBool(), false);
    EXPECT_TRUE(prefs->assistantStart());
    EXPECT_TRUE(prefs->vectorPrinting());
    EXPECT_FALSE(prefs->appleScriptImport());
}

TEST_F(Preferences, ChecksStoreTheirSettingsAtOnce)
{
    QCheckBox *raster = prefs->vectorPrintingCheck();
    // The check box is on this page and must be visible before it can be clicked.
    prefs->preferencesTabChange(2);
    EXPECT_EQ(prefs->windowTitle(), QStringLiteral("Printing"));
    ASSERT_TRUE(raster->isVisible());
    // "Use raster printing" is on exactly when vector printing is off.
    for (bool on : {true, false}) {
        // Clicks only when the state differs, so the loop works from either starting state. It
        // ends with the box off, which leaves vector printing on. The click lands near the left
        // edge, on the box itself, since the widget can be wider than its title.
        if (raster->isChecked() != on)
            QTest::mouseClick(raster, Qt::LeftButton, {}, QPoint(6, raster->height() / 2));
        EXPECT_EQ(raster->isChecked(), on);
        // A new QSettings is read straight after the click, with no OK button or closing of the
        // window in between.
        EXPECT_EQ(QSettings().value(QStringLiteral("FTVectorPrinting")).toBool(), !on);
        EXPECT_EQ(prefs->vectorPrinting(), !on);
    }

    prefs->preferencesTabChange(0);
    struct Row
    {
        QCheckBox *check;
        const char *key;
    };
    for (const Row &row : {Row{prefs->assistantStartCheck(), "FTAssistantStart"},
                           Row{prefs->edgeSnapCheck(), "FTEdgeComponentsSnapping"},
                           Row{prefs->centerSnapCheck(), "FTCenterComponentsSnapping"}}) {
        // Each box is clicked twice, so its setting ends as it began whatever its value was.
        const bool before = row.check->isChecked();
        QTest::mouseClick(row.check, Qt::LeftButton, {}, QPoint(6, row.check->height() / 2));
        EXPECT_EQ(QSettings().value(QString::fromLatin1(row.key)).toBool(), !before) << row.key;
        QTest::mouseClick(row.check, Qt::LeftButton, {}, QPoint(6, row.check->height() / 2));
        EXPECT_EQ(QSettings().value(QString::fromLatin1(row.key)).toBool(), before) << row.key;
    }

    choose(prefs->autosavingDelayPopUp(), 60);
    EXPECT_EQ(QSettings().value(QStringLiteral("FTAutosavingDelay")).toInt(), 60);
    choose(prefs->autosavingDelayPopUp(), 0);
    EXPECT_EQ(QSettings().value(QStringLiteral("FTAutosavingDelay")).toInt(), 0);
}

TEST_F(Preferences, UnitsAndGuideColoursReachOpenWindowsAtOnce)
{
    CADocument *document = documents->openUntitledDocument();
    ASSERT_TRUE(document);
    auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
    ASSERT_TRUE(controller && controller->scrollView());
    lumora::test::drainEvents();

    // Choosing 1 and then 0 makes at least one of the two a real change, whatever unit was set
    // before.
    choose(prefs->measurementUnitsPopUp(), 1);
    EXPECT_EQ(controller->scrollView()->horizontalRuler()->unit(), 1);
    choose(prefs->measurementUnitsPopUp(), 0);
    EXPECT_EQ(controller->scrollView()->horizontalRuler()->unit(), 0);
    EXPECT_EQ(CCEnvironment::measurementUnits(), 0);

    PaintCounter counter;
    controller->docView()->installEventFilter(&counter);
    // Lets the paints still pending from opening the window and changing units arrive first; the
    // count then starts from zero.
    lumora::test::drainEvents();
    counter.paints = 0;
    // The alpha of 200 is part of the check, since rgba() compares all four channels.
    const QColor orange(255, 128, 0, 200);
    prefs->lockedGuideColorWell()->takeColor(orange);
    lumora::test::drainEvents();
    // Qt may merge several updates into one paint, so only the presence of a paint can be checked,
    // not a number.
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(CCEnvironment::lockedLayoutGuidelineColor().rgba(), orange.rgba());

    controller->close();
    lumora::test::drainEvents();
}

TEST_F(Preferences, ScreenshotShowsTheGeneralPage)
{
    prefs->preferencesTabChange(0);
    lumora::test::drainEvents();
    EXPECT_EQ(prefs->windowTitle(), QStringLiteral("General"));
    EXPECT_TRUE(prefs->toolbarItem(0)->isChecked());
    for (QWidget *control : std::initializer_list<QWidget *>{prefs->assistantStartCheck(), prefs->edgeSnapCheck(),
                                                             prefs->measurementUnitsPopUp(), prefs->autosavingDelayPopUp(),
                                                             prefs->lockedGuideColorWell()})
        EXPECT_TRUE(control->isVisible());
    // A control of another page must be hidden, which shows that the pages are really switched.
    EXPECT_FALSE(prefs->vectorPrintingCheck()->isVisible());
    EXPECT_EQ(prefs->measurementUnitsPopUp()->count(), 4);
    EXPECT_EQ(prefs->measurementUnitsPopUp()->itemText(0), QStringLiteral("Millimeters"));

    const QImage shot = prefs->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The well shows the stored locked-guide colour.
    const QImage well = prefs->lockedGuideColorWell()->grab().toImage();
    const QColor stored = CCEnvironment::lockedLayoutGuidelineColor();
    bool found = false;
    // Looks for one matching pixel, because the well's frame and background have other colours;
    // both loops stop at the first match.
    for (int x = 0; x < well.width() && !found; ++x)
        for (int y = 0; y < well.height() && !found; ++y) {
            const QColor c = well.pixelColor(x, y);
            // The expected colour is the stored one blended over white. With an alpha of 200, a
            // blue of 0 becomes (0 * 200 + 255 * 55) / 255 = 55. The margin of 3 absorbs rounding,
            // and green is not compared.
            found = std::abs(c.red() - (stored.red() * stored.alpha() + 255 * (255 - stored.alpha())) / 255) <= 3
                && std::abs(c.blue() - (stored.blue() * stored.alpha() + 255 * (255 - stored.alpha())) / 255) <= 3;
        }
    EXPECT_TRUE(found);
    lumora::test::saveArtifact(shot, QStringLiteral("preferences-general.png"));
}

TEST_F(Preferences, CheckForUpdatesIsOfferedOnceAnUpdateAddressIsSet)
{
    CCMainMenuBar *menu = CCMainMenuBar::shared();
    QAction *check = menu->itemFor(QStringLiteral("checkForUpdates:"));
    ASSERT_TRUE(check);
    // Starts from no address, so that the item is hidden before the first row, whatever the
    // settings held.
    CCUpdater::setFeedUrl(QUrl());
    CCMainMenuBar::revalidateAll();
    EXPECT_FALSE(check->isVisible());

    QLineEdit *field = prefs->updateFeedField();
    ASSERT_TRUE(field);
    prefs->preferencesTabChange(0);
    struct Row
    {
        const char *typed;
        const char *stored;
        bool offered;
    };
    // The order of the rows matters, as each starts from what the last one stored. The plain http
    // address is not taken, the https one is stored and offered, text that is no address leaves
    // the stored one standing, and clearing the field withdraws the offer.
    for (const Row &row : {Row{"http://updates.example.org/feed.xml", "", false},
                           Row{"https://updates.example.org/feed.xml", "https://updates.example.org/feed.xml", true},
                           Row{"not an address", "https://updates.example.org/feed.xml", true},
                           Row{"", "", false}}) {
        field->setText(QString::fromLatin1(row.typed));
        // setText() does not emit this signal; it normally comes when the user leaves the field or
        // presses Return.
        Q_EMIT field->editingFinished();
        EXPECT_EQ(QSettings().value(QStringLiteral("FTUpdateFeedURL")).toString(), QString::fromLatin1(row.stored)) << row.typed;
        // Read without calling revalidateAll() again: the edit itself has to update the menu.
        EXPECT_EQ(check->isVisible(), row.offered) << row.typed;
        EXPECT_EQ(prefs->updateCheck()->isEnabled(), row.offered) << row.typed;
    }
}

TEST_F(Preferences, TheWindowHasAHelpButton)
{
    auto *help = prefs->findChild<CCHelpButton *>(QStringLiteral("help"));
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->pageName(), QStringLiteral("preferences.html"));
    // The button's page name must lead to a real file, or the button would open nothing.
    EXPECT_TRUE(QFileInfo(helpPagePath(help->pageName())).isFile());
}

// Closing and reopening the window must not cut its link to the open documents.
TEST_F(Preferences, TheAutosaveDelayReachesOpenDocumentsAfterTheWindowWasClosed)
{
    CADocument *document = documents->openUntitledDocument();
    auto *saving = document->findChild<CCDocumentSaving *>();
    ASSERT_TRUE(saving);
    prefs->close(); // redraws the documents as it closes
    lumora::test::drainEvents();
    prefs->showWindow();
    // The first 0 sets a known state, 60 must start the autosaving of the open document, and the
    // last 0 must stop it.
    for (int seconds : {0, 60, 0}) {
        choose(prefs->autosavingDelayPopUp(), seconds);
        EXPECT_EQ(saving->isAutosaving(), seconds > 0) << seconds;
    }
    // The loop ends with a delay of 0; this leaves 300 chosen instead.
    choose(prefs->autosavingDelayPopUp(), 300);
}
