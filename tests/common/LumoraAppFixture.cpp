/*
 * Runs the assembled program for GoogleTest cases and answers its dialogs without a person. SetUp
 * starts the program once per process, puts its shared state back, then opens a copied template
 * through the menu; the reset comes between, as it works on the running program's shared objects
 * and the document must open into the restored state. Menu actions can block in a nested event
 * loop, so answers come from timers: ModalCloser polls for the active modal widget, and
 * runImportSource watches for file dialogs. closeAll serves before a test, after it and at the
 * program's end.
 */
#include "common/LumoraAppFixture.h"

#include "app/LumoraProgram.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "document/ui/CCDocumentFileDialog.h"
#include "document/ui/CCDocumentSaving.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CCEnvironment.h"
#include "import/core/CCDCatalogMediaView.h"
#include "import/core/CCDImportDialogController.h"
#include "inspector/InspectorController.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCDCatalogMediaController.h"
#include "media/catalog/CCatalogTabView.h"
#include "media/photos/CCPhotosLoader.h"
#include "media/library/CCPhotos.h"
#include "shell/CCApplication.h"
#include "shell/CCDMainPropertiesController.h"
#include "shell/CCDocumentController.h"
#include "shell/CCMainMenuBar.h"
#include "shell/CCStartup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenu>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTimer>

namespace lumora::test {

namespace {

// Stops at the first failure and leaves what was copied so far. QFile::copy does not overwrite, so
// `to` must not already hold files of the same names. A file `a/b.txt` under `from` arrives as
// `to/a/b.txt`.
bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.absoluteFilePath(), target) : !QFile::copy(entry.absoluteFilePath(), target))
            return false;
    }
    return true;
}

// Waits (running the event loop) until `done` holds or `ms` have passed.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition that came true in the last round counts even
    // when the time is up. `done` must therefore bear being asked again after it has held.
    return done();
}

} // namespace

CCDocumentController *LumoraAppFixture::startProgram()
{
    if (CCDocumentController *running = LumoraProgram::documents())
        return running;
    if (qEnvironmentVariableIsEmpty("LUMORA_RESOURCE_DIR"))
        qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_BUILD_SHARE));
    static const char *const arguments[] = {"lumora", "--no-assistant"};
    LumoraProgram::Options options = LumoraProgram::optionsFromArguments(2, arguments);
    options.checkForUpdates = false;
    // A QApplication must exist by now; a QCoreApplication alone would not pass the cast.
    LumoraProgram::prepareApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()));
    CCDocumentController *documents = LumoraProgram::start(options);
    // After the last test: the windows closed and gone first, then the program.
    atProgramEnd([] {
        closeAll();
        LumoraProgram::finish();
    });
    // The launch finishes from the event loop.
    drainEvents();
    return documents;
}

CCDocumentController *LumoraAppFixture::documents()
{
    return LumoraProgram::documents();
}

void LumoraAppFixture::SetUp()
{
    // A fatal failure here keeps GoogleTest from running the test body, though TearDown still
    // runs. Each test has its own fixture object and so its own temporary folder, while the
    // program is shared.
    ASSERT_TRUE(startProgram());
    resetProgram();
    ASSERT_TRUE(folder.isValid());
    fixturePath = folder.filePath(fixtureTemplate());
    ASSERT_TRUE(reopenFixture()) << "File > Open did not open " << fixturePath.toStdString();
}

void LumoraAppFixture::resetProgram(bool inspector)
{
    closeAll();
    CCDocumentController::setAlert({});
    CCDocumentController::setQuestion({});
    CCDocumentController::setOpenChooser({});
    CCDocumentController::setReadReportMessage({});
    CCApplication::setExceptionTeller({});
    CCDocumentSaving::setFileChooser({});
    CCDocumentSaving::setPackageWriter(nullptr);
    {
        QSettings settings;
        settings.clear();
        const QScreen *screen = QGuiApplication::primaryScreen();
        CCStartup::seedPreferences(settings, screen ? screen->geometry().width() : 0);
    }
    // The preferences controller keeps what it read; made again, it writes its first-launch
    // defaults into the cleared settings as the start-up's did.
    CCDMainPropertiesController::resetForTesting();
    CCDMainPropertiesController::properties();
    // The next window is the first again: the inspector (and the colour and font panels) show
    // as their settings say, as they did for the first window after the launch.
    CCMainWindowController::resetFirstWindowUpdate();
    // The inspector keeps its sheet while the program runs.
    if (InspectorController *shared = InspectorController::shared()) {
        shared->changeSheet(InspectorController::sheetIdentifiers().constFirst());
        shared->setVisible(false);
        // The inspector is hidden in either case; this setting decides whether the next window
        // brings it back. Without the key the default applies, and a stored false keeps it away.
        if (inspector)
            QSettings().remove(QStringLiteral("FTPropertiesWindowVisible"));
        else
            QSettings().setValue(QStringLiteral("FTPropertiesWindowVisible"), false);
    }
    // The Photos library is read when a view first shows it, not at launch.
    CCPhotosLoader::waitForDone();
    CCPhotos::deleteSharedInstance();
    CCEnvironment *environment = CAEnvironment::sharedEnvironment();
    environment->setNoAssistantRunMode(true);
    environment->setIsAutoSavedDialogRunning(false);
    environment->setLoadAutoSavedFiles(true);
    drainEvents();
}

bool LumoraAppFixture::reopenFixture()
{
    closeAll();
    window = nullptr;
    // A plain pointer, unlike `window`, which is a QPointer: it does not clear itself when
    // closeAll destroys the document.
    document = nullptr;
    // Edited documents close without asking (the question is the program's own otherwise).
    CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
    // A test may reopen the fixture at the same path, and copyFolder cannot write over the old
    // files.
    QDir(fixturePath).removeRecursively();
    const QString source = QDir(CCEnvironment::resourcePath()).filePath(QStringLiteral("templates/") + fixtureTemplate());
    if (!copyFolder(source, fixturePath)) {
        ADD_FAILURE() << "no template " << source.toStdString();
        return false;
    }
    window = openThroughFileOpen(fixturePath);
    document = window ? window->document() : nullptr;
    if (!document) {
        QStringList open;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                open << QString::fromLatin1(top->metaObject()->className()) + QStringLiteral(" \"") + top->windowTitle() + QLatin1Char('"');
        ADD_FAILURE() << "File > Open opened nothing; documents: " << documents()->documents().size()
                      << "; windows: " << open.join(QStringLiteral(", ")).toStdString();
    }
    return document != nullptr;
}

void LumoraAppFixture::TearDown()
{
    closeAll();
}

CCMainWindowController *LumoraAppFixture::openThroughFileOpen(const QString &path, bool reportActivation)
{
    QAction *open = item("File", "Open\u2026");
    if (!open) {
        ADD_FAILURE() << "no File > Open… in the menu bar";
        return nullptr;
    }
    // Success is read from this count: with 1 document open before, the wait below ends at 2.
    const int before = documents()->documents().size();
    // The open panel: the document chosen as a user types its path and presses Open.
    ModalCloser chooser([path](QWidget *dialog) {
        // Another kind of modal dialog is left alone here; ModalCloser then rejects it, and its
        // class and title appear in the failure message below.
        if (auto *panel = qobject_cast<CCDocumentFileDialog *>(dialog)) {
            // Typed into the name field: the list of the folder fills itself later.
            panel->setDirectory(QFileInfo(path).absolutePath());
            if (auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            panel->accept();
        }
    });
    open->trigger();
    if (!waitFor([&] { return documents()->documents().size() > before; })) {
        ADD_FAILURE() << "File > Open showed: " << chooser.seen().join(QStringLiteral(", ")).toStdString();
        return nullptr;
    }
    // The list is taken to grow at its end. A window controller of another type gives null.
    CADocument *opened = documents()->documents().last();
    auto *controller = dynamic_cast<CCMainWindowController *>(opened->windowController());
    if (controller) {
        waitFor([controller] { return controller->window()->isVisible(); }, 3000);
        if (reportActivation) {
            QApplication::setActiveWindow(controller->window());
            controller->windowDidBecomeMain();
        }
        drainEvents();
    }
    return controller;
}

QAction *LumoraAppFixture::itemAt(const QStringList &path)
{
    return CCMainMenuBar::shared()->itemAt(path);
}

QAction *LumoraAppFixture::itemStartingWith(const QString &menu, const QString &start)
{
    // Titles are brought up to date before they are compared: `start` "Undo" finds "Undo Typing".
    // The first match in menu order is returned.
    CCMainMenuBar::shared()->validateForDisplay();
    QAction *top = itemAt({menu});
    if (!top || !top->menu())
        return nullptr;
    for (QAction *a : top->menu()->actions())
        if (a->text().startsWith(start))
            return a;
    return nullptr;
}

CCDImportDialogController *LumoraAppFixture::runImportSource(const char *group, const QString &sourceId,
                                                              const QString &path, int *panels, CCDCatalogMediaView **paneOut)
{
    // `group` must be one of these titles. The source is stored before the menu item runs, because
    // the item runs the group's last source.
    static const QHash<QString, QString> lastSourceKeys{{QStringLiteral("Music"), QStringLiteral("FTImportMusicLastItemID")},
                                                        {QStringLiteral("Video"), QStringLiteral("FTImportVideoLastItemID")},
                                                        {QStringLiteral("Files and Data"), QStringLiteral("FTImportDataLastItemID")},
                                                        {QStringLiteral("Pictures"), QStringLiteral("FTImportPicturesLastItemID")}};
    QSettings().setValue(lastSourceKeys.value(QString::fromLatin1(group)), sourceId);
    // The sheet comes up first and stays; the panel asking for the path comes up over it.
    int answered = 0;
    QTimer panelWatch;
    panelWatch.setInterval(10);
    // Runs inside whatever event loop the import starts, as the code below may be blocked there.
    // The timer is declared after `answered`, so it goes first.
    QObject::connect(&panelWatch, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *panel = qobject_cast<QFileDialog *>(widget); panel && panel->isVisible()) {
                ++answered;
                chooseInFileDialog(panel, path);
                // One panel per tick, since answering it can change the set of widgets. A panel
                // still visible at the next tick is answered and counted again.
                return;
            }
    });
    panelWatch.start();
    CCDCatalogMediaView *pane = nullptr;
    if (trigger(item("Window", "Import", group))) {
        CCatalogTabView *panel = CCatalogTabView::of(window);
        pane = panel && panel->importMediaController() ? panel->importMediaController()->view() : nullptr;
    }
    CCDImportDialogController *dialog = pane ? pane->dialogForSource(sourceId) : nullptr;
    if (pane && (!dialog || !dialog->window()->isVisible())) {
        // Item data under UserRole + 1 holds the source's identifier. QComboBox sends `activated`
        // for a user's choice and not for setCurrentIndex, so it is emitted here. The dialog is
        // looked up again afterwards, as this choice may have made it.
        QComboBox *popup = pane->importSourcePopup();
        for (int i = 0; i < popup->count(); ++i)
            if (popup->itemData(i, Qt::UserRole + 1).toString() == sourceId)
                Q_EMIT popup->activated(i);
        dialog = pane->dialogForSource(sourceId);
    }
    if (panels)
        *panels = answered;
    if (paneOut)
        *paneOut = pane;
    return dialog;
}

bool LumoraAppFixture::trigger(QAction *action)
{
    if (!action)
        return false;
    // Done before the menus are validated, as an item's state can depend on which window is in
    // front.
    if (window) {
        QApplication::setActiveWindow(window->window());
        window->windowDidBecomeMain();
    }
    CCMainMenuBar::shared()->validateForDisplay();
    if (!action->isVisible() || !action->isEnabled())
        return false;
    action->trigger();
    drainEvents();
    return true;
}

void LumoraAppFixture::closeAll()
{
    CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
    ModalCloser closer;
    // Closing a window may bring up another or leave one standing, so the pass repeats with a
    // fresh list, three times at most.
    for (int round = 0; round < 3; ++round) {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                top->close();
        drainEvents();
    }
    // Closed documents go when their deferred deletion runs.
    waitFor([] {
        // Sent by hand because processEvents alone leaves out deletions posted at the same event
        // loop level. Without a running program there is no controller, and the wait ends at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !documents() || documents()->documents().isEmpty();
    }, 3000);
    // Photo libraries a view began reading end before the next test (or the program's end),
    // as the program's quit waits for them.
    CCLibraryLoader::waitForDone();
    CCPhotosLoader::waitForDone();
}

// The timer also fires in nested event loops, which is how a dialog blocking the test in exec()
// gets its answer. It is the connection's context too, so deleting it in the destructor ends the
// polling before the members go.
ModalCloser::ModalCloser(Inspector inspect) : m_inspect(std::move(inspect)), m_timer(new QTimer)
{
    m_timer->setInterval(20);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { poll(); });
    m_timer->start();
}

ModalCloser::~ModalCloser()
{
    delete m_timer;
}

void ModalCloser::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    // One answer per dialog: a dialog that stays up after it (asks again) is rejected.
    const bool answered = m_closed.contains(modal);
    if (!answered) {
        // Noted before `m_inspect` runs, so a dialog is inspected and listed once however many
        // ticks it stays. The entry turns null when its dialog is deleted, so a later dialog at
        // the same address counts as new.
        m_closed.append(modal);
        m_seen << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle());
        if (m_inspect)
            m_inspect(modal);
    }
    // When `m_inspect` has accepted or closed the dialog, that answer stands.
    if (!modal->isVisible())
        return;
    // Clicking the escape button, rather than rejecting the box, lets clickedButton() name a
    // button to the code that asked.
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        if (QAbstractButton *escape = box->escapeButton())
            escape->click();
        else
            box->reject();
    } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}

} // namespace lumora::test
