#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

class CADocument;
class CCDCatalogMediaView;
class CCDImportDialogController;
class CCDocumentController;
class CCMainWindowController;
class QAction;
class QTimer;
class QWidget;

namespace lumora::test {

// Starts the assembled program exactly as main() does (LumoraProgram::start, once per process,
// with "--no-assistant" and no update check), then opens a fixture document, a copy of a
// shipped template, through File > Open's code path and hands the test its real window.
//
// Test programs linking it run from tests/app's main (private home, XDG folders and session bus,
// resources from the build tree, offscreen); with another main the program starts all the same,
// without a session bus of its own.
class LumoraAppFixture : public ::testing::Test
{
public:
    // Starts the program when no test of this process has; answers its document controller.
    static CCDocumentController *startProgram();
    static CCDocumentController *documents();
    // Closes every document window without asking and every other top-level window.
    static void closeAll();
    // Puts the running program back as the start-up left it, for the next test of the same
    // process: every window closed, the preferences as seeded at launch (the inspector's
    // visibility and sheet, the panels' states), the run mode of "--no-assistant" and the
    // program's own dialogs in place of those a test put in. With `inspector` false, windows
    // open without the inspector beside them (as after Window > Hide Inspector), so that a
    // test's keys and clicks reach the document window.
    static void resetProgram(bool inspector = true);

protected:
    // The shipped template the fixture document is copied from (relative to "templates/").
    static QString fixtureTemplate() { return QStringLiteral("General_Mixtape.voskdoc"); }

    void SetUp() override;
    void TearDown() override;

    // Closes every window and opens a fresh copy of the fixture document through File > Open
    // (as SetUp does); false when it did not open.
    bool reopenFixture();

    // Opens `path` through File > Open (the open panel answers it); the new window, or null.
    // With `reportActivation` false the test reports no activation and clicks nothing: the window
    // is only opened, as where the window system reports its activation late or not at all.
    CCMainWindowController *openThroughFileOpen(const QString &path, bool reportActivation = true);

    // Runs an import source as the user does: Window > Import > `group` shows the pane's group
    // and runs the group's last source (stored as `sourceId` first); when the pane was only just
    // made, nothing runs yet and the source is chosen in the pane's pop-up. Each panel that asks
    // for a file or folder meanwhile is answered with `path` and counted in `panels`. The
    // source's dialog (null when none came) and, in `pane`, the pane.
    CCDImportDialogController *runImportSource(const char *group, const QString &sourceId, const QString &path,
                                               int *panels = nullptr, CCDCatalogMediaView **pane = nullptr);

    // The menu bar's item under a path of titles as shown: item("File", "Open…").
    template<typename... Titles>
    static QAction *item(const Titles &...titles)
    {
        return itemAt(QStringList{QString(titles)...});
    }
    static QAction *itemAt(const QStringList &path);
    // The item of menu `menu` whose title begins with `start`, as the menu shows it now (Edit >
    // Undo and Redo carry the name of the action they take back).
    static QAction *itemStartingWith(const QString &menu, const QString &start);
    // Brings the fixture window to the front, validates the menus as a shown menu does and
    // triggers the item; false when it is hidden or disabled (nothing is triggered then).
    bool trigger(QAction *action);

    QTemporaryDir folder;
    QString fixturePath;
    QPointer<CCMainWindowController> window;
    CADocument *document = nullptr;
};

// Closes the modal dialogs that open while it lives (each in turn, as they come up): answers
// each with `answer` (a dialog's button role or QDialog::Rejected by default) after letting
// `inspect` see it. Counts them and keeps their window titles and class names.
class ModalCloser
{
public:
    using Inspector = std::function<void(QWidget *dialog)>;
    explicit ModalCloser(Inspector inspect = {});
    ~ModalCloser();

    int count() const { return m_seen.size(); }
    QStringList seen() const { return m_seen; }

private:
    void poll();

    Inspector m_inspect;
    QTimer *m_timer = nullptr;
    QStringList m_seen;
    QList<QPointer<QWidget>> m_closed;
};

} // namespace lumora::test
