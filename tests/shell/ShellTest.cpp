#include "mainwindow/WindowTestSupport.h"

#include "document/CADocument.h"
#include "foundation/CAEnvironment.h"
#include "document/CCFormatsCatalogs.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/FTComponentClasses.h"
#include "shell/CCApplication.h"
#include "shell/CCDocumentController.h"
#include "shell/CCMainMenuBar.h"
#include "shell/CCStartup.h"
#include "document/ui/CCDocumentSaving.h"
#include "printing/ui/CCExportPanel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include "common/TestSupport.h"

#include <QDir>
#include <QPointer>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(Startup, NoAssistantMatchesExactly)
{
    struct Case
    {
        std::vector<const char *> argv;
        bool expected;
    };
    const Case cases[] = {
        {{"lumora"}, false},
        {{"lumora", "--no-assistant"}, true},
        {{"lumora", "--no-assistant", "--no-assistant"}, true},
        {{"lumora", "--No-Assistant"}, false},
        {{"lumora", "--no-assistant=1"}, false},
        {{"lumora", "--no-assistan"}, false},
        {{"--no-assistant"}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CCStartup::hasNoAssistantArgument(int(c.argv.size()), c.argv.data()), c.expected) << c.argv.back();
}

TEST(Startup, FrameSeedsByScreenWidth)
{
    QSettings settings;
    settings.clear();
    settings.setValue(QStringLiteral("AppleAntiAliasingThreshold"), QStringLiteral("1"));
    settings.setValue(QStringLiteral("NSWindow Frame Document"), QStringLiteral("mine"));
    CCStartup::seedPreferences(settings, 1199);
    EXPECT_EQ(settings.value(QStringLiteral("AppleAntiAliasingThreshold")).toString(), QStringLiteral("5"));
    EXPECT_EQ(settings.value(QStringLiteral("NSWindow Frame Document")).toString(), QStringLiteral("mine"));
    EXPECT_EQ(settings.value(QStringLiteral("NSWindow Frame PropertiesPanel")).toString(),
              QStringLiteral("766 196 214 546 0 0 1024 746 "));
    EXPECT_FALSE(settings.contains(QStringLiteral("NSWindow Frame NSColorPanel")));

    settings.clear();
    CCStartup::seedPreferences(settings, 1200);
    EXPECT_EQ(settings.value(QStringLiteral("NSWindow Frame NSColorPanel")).toString(),
              QStringLiteral("924 80 201 309 0 0 1280 1002 "));
    EXPECT_EQ(settings.value(QStringLiteral("NSWindow Frame NSFontPanel")).toString(),
              QStringLiteral("324 23 445 270 0 0 1280 1002 "));
    EXPECT_EQ(settings.value(QStringLiteral("NSWindow Frame Document")).toString(),
              QStringLiteral("57 336 854 636 0 0 1280 1002 "));
    EXPECT_EQ(settings.value(QStringLiteral("NSWindow Frame PropertiesPanel")).toString(),
              QStringLiteral("923 440 214 546 0 0 1280 1002 "));
    settings.clear();
}

// The document window's test fixture, with the launch state of the environment reset.
class ShellTest : public windowtest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        CCEnvironment *environment = CAEnvironment::sharedEnvironment();
        environment->setNoAssistantRunMode(false);
        environment->setIsAutoSavedDialogRunning(false);
        environment->setLoadAutoSavedFiles(true);
    }
};

TEST_F(ShellTest, UntitledDecision)
{
    struct Row
    {
        bool noAssistant, dialogRunning, opens;
    };
    const Row rows[] = {{true, false, false}, {true, true, false}, {false, true, false}, {false, false, true}};
    for (const Row &row : rows) {
        CAEnvironment::sharedEnvironment()->setNoAssistantRunMode(row.noAssistant);
        CAEnvironment::sharedEnvironment()->setIsAutoSavedDialogRunning(row.dialogRunning);
        EXPECT_EQ(documents->applicationShouldOpenUntitledFile(), row.opens) << row.noAssistant << row.dialogRunning;
    }
    CAEnvironment::sharedEnvironment()->setNoAssistantRunMode(true);
    CAEnvironment::sharedEnvironment()->setIsAutoSavedDialogRunning(false);
    documents->applicationDidFinishLaunching({}, false);
    EXPECT_TRUE(documents->documents().isEmpty());
    CAEnvironment::sharedEnvironment()->setNoAssistantRunMode(false);
    documents->applicationDidFinishLaunching({}, false);
    EXPECT_EQ(documents->documents().size(), 1);
}

TEST_F(ShellTest, ADamagedFileShowsItsErrorAndStartUpGoesOn)
{
    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("broken.voskdoc"));
    QDir().mkpath(damaged);
    QFile thread(damaged + QStringLiteral("/doc.thread"));
    ASSERT_TRUE(thread.open(QIODevice::WriteOnly));
    thread.write("<plist><dict><key>x</key>");
    thread.close();

    // A good document saved first, to open beside the damaged one.
    const QString good = folder.filePath(QStringLiteral("good.voskdoc"));
    {
        CADocument document;
        QString error;
        ASSERT_TRUE(document.writeToPath(good, CCDocument::SaveOperation::SaveAs, &error)) << error.toStdString();
    }
    documents->applicationDidFinishLaunching({damaged, good}, false);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("broken"))) << alerts.first().toStdString();
    ASSERT_EQ(documents->documents().size(), 1);
    EXPECT_EQ(QFileInfo(documents->documents().first()->filePath()).fileName(), QStringLiteral("good.voskdoc"));
}

TEST_F(ShellTest, RecoveredDocumentsAreOfferedOnceAfterACrash)
{
    const QString recovery = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Recovery"));
    QDir(recovery).removeRecursively();
    QDir().mkpath(recovery);
    for (const char *name : {"a.voskdoc", "b.voskdoc"}) {
        CADocument document;
        ASSERT_TRUE(document.writeToPath(QDir(recovery).filePath(QString::fromLatin1(name)), CCDocument::SaveOperation::SaveTo));
    }
    int asked = 0;
    CCDocumentController::setQuestion([&asked](QWidget *, const QString &title, const QString &, const QString &, const QString &) {
        ++asked;
        EXPECT_EQ(title, QStringLiteral("Open AutoSave files?"));
        return false;
    });
    documents->applicationDidFinishLaunching({}, true);
    EXPECT_EQ(asked, 1);
    // "New Blank": no recovered copy, a blank document instead.
    ASSERT_EQ(documents->documents().size(), 1);
    EXPECT_TRUE(documents->documents().first()->filePath().isEmpty());
    EXPECT_FALSE(documents->showAutosavedAlertSheet());
    EXPECT_EQ(asked, 1);
    QDir(recovery).removeRecursively();
}

namespace {

class Thrower : public QObject
{
protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("broken handler");
        return QObject::event(event);
    }
};

} // namespace

TEST_F(ShellTest, AnExceptionIsReportedAndTheWindowStaysUsable)
{
    QStringList told;
    CCApplication::setExceptionTeller([&told](const QString &message) { told << message; });
    documents->openUntitledDocument();
    Thrower thrower;
    QEvent event(QEvent::User);
    EXPECT_FALSE(CCApplication::deliverGuarded([&] { return QCoreApplication::sendEvent(&thrower, &event); }));
    lumora::test::drainEvents();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(QStringLiteral("broken handler")));
    auto *c = dynamic_cast<CCMainWindowController *>(documents->documents().first()->windowController());
    c->setZoomByValue(100);
    c->zoomIn();
    EXPECT_GT(c->zoomPercent(), 100);
}

TEST(CrashMarker, WrittenAndRemoved)
{
    CCApplication::removeCrashMarker();
    EXPECT_FALSE(CCApplication::previousLaunchCrashed());
    CCApplication::writeCrashMarker();
    EXPECT_TRUE(CCApplication::previousLaunchCrashed());
    CCApplication::removeCrashMarker();
    EXPECT_FALSE(CCApplication::previousLaunchCrashed());
}

TEST_F(ShellTest, EveryErrorButACancelIsShown)
{
    documents->presentError(nullptr, QStringLiteral("Could not save"), QStringLiteral("The disk is full."));
    documents->presentError(nullptr, QStringLiteral("Cancelled"), QString(), true);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), QStringLiteral("Could not save: The disk is full."));
}

TEST_F(ShellTest, AnEditedDocumentAsksBeforeItsWindowCloses)
{
    CADocument *document = documents->openUntitledDocument();
    auto *c = dynamic_cast<CCMainWindowController *>(document->windowController());
    QPointer<QWidget> window = c->window();
    document->updateChangeCount(1);
    int asked = 0, answer = 0;
    CCDocumentController::setCloseQuestion([&](QWidget *, const QString &name) {
        ++asked;
        EXPECT_EQ(name, QStringLiteral("Untitled"));
        return answer;
    });
    c->close(); // cancel
    lumora::test::drainEvents();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    answer = 2; // close without saving
    c->close();
    lumora::test::drainEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(window);
    CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
}

TEST_F(ShellTest, SaveAsAndUndoFromTheMenuBar)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("label.voskdoc"));
    CCDocumentSaving::setFileChooser([path](QWidget *, const QString &, const QString &) { return path; });
    CADocument *document = documents->openUntitledDocument();
    auto *c = dynamic_cast<CCMainWindowController *>(document->windowController());
    QApplication::setActiveWindow(c->window());
    c->windowDidBecomeMain();
    auto menuItem = [c](const QString &title) -> QAction * {
        for (QAction *menu : c->window()->menuBar()->actions())
            for (QAction *item : menu->menu()->actions())
                if (item->text() == title)
                    return item;
        return nullptr;
    };
    QAction *saveAs = menuItem(QStringLiteral("Save As…"));
    ASSERT_TRUE(saveAs);
    saveAs->trigger();
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/doc.thread")));
    EXPECT_TRUE(c->window()->windowTitle().startsWith(QStringLiteral("label")));

    // An undoable change, undone and redone through the Edit menu.
    c->setZoomByValue(100);
    c->setShowLayoutElements(false);
    document->undoManager()->registerUndo(document, [document] { document->setShowLayoutElements(true); });
    lumora::test::drainEvents();
    QAction *undo = menuItem(QStringLiteral("Undo"));
    ASSERT_TRUE(undo);
    undo->trigger();
    EXPECT_TRUE(document->isShowLayoutElements());
}

// The program links the export: its window's File menu offers "Export…", which writes the
// document where the save panel says.
TEST_F(ShellTest, TheFileMenuExportsTheWindowsDocument)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("label.pdf"));
    // The save panel: PDF chosen in its format pop-up, the file named.
    CCExportPanel::setPanelRunner([path](QFileDialog *panel) {
        for (QComboBox *formats : panel->findChildren<QComboBox *>()) {
            const int pdf = formats->findText(QStringLiteral("PDF"), Qt::MatchStartsWith);
            if (pdf >= 0)
                formats->setCurrentIndex(pdf);
        }
        return path;
    });
    QStringList exportAlerts;
    CCExportPanel::setAlert([&exportAlerts](QWidget *, const QString &title, const QString &text) {
        exportAlerts << title + QStringLiteral(": ") + text;
    });
    CADocument *document = documents->openUntitledDocument();
    auto *c = dynamic_cast<CCMainWindowController *>(document->windowController());
    ASSERT_TRUE(c);
    QApplication::setActiveWindow(c->window());
    c->windowDidBecomeMain();
    QAction *exportItem = CCMainMenuBar::shared()->itemAt({QStringLiteral("File"), QStringLiteral("Export\u2026")});
    ASSERT_TRUE(exportItem);
    EXPECT_TRUE(exportItem->isVisible());
    exportItem->trigger();
    CCExportPanel::setPanelRunner({});
    CCExportPanel::setAlert({});
    EXPECT_TRUE(exportAlerts.isEmpty()) << exportAlerts.join(QLatin1Char('\n')).toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5).startsWith("%PDF-"));
}

TEST(ExceptionPolicy, EndsTheProgramOnlyWhenTheBundleSaysSo)
{
    EXPECT_FALSE(CCApplication::crashWhenException()) << "absent in the bundle means no";
    Thrower thrower;
    EXPECT_DEATH(
        {
            CCApplication::setCrashWhenException(true);
            QEvent event(QEvent::User);
            CCApplication::deliverGuarded([&] { return QCoreApplication::sendEvent(&thrower, &event); });
        },
        "");
}
