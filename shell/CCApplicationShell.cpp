#include "shell/CCApplicationShell.h"

#include "document/ui/CCExportCommand.h"
#include "document/ui/CCPrintCommand.h"

#include "document/CADocument.h"
#include "document/ui/CADocumentController.h"
#include "document/ui/CCDocumentSaving.h"
#include "mainwindow/CCPageCommentController.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CCEnvironmentServices.h"
#include "document/ui/CCFontPanel.h"
#include "mainwindow/CCColorPanel.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCImportLinks.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCPageCommands.h"
#include "platform/KeyValueObjectController.h"
#include "platform/UndoManager.h"
#include "widgets/CCMenuItems.h"
#include "platform/NotificationCenter.h"
#include "shell/CCAboutController.h"
#include "shell/CCDMainPropertiesController.h"
#include "shell/CCDocumentController.h"
#include "widgets/CCHelpButton.h"
#include "shell/CCContentCommands.h"
#include "shell/CCLaunchScriptController.h"
#include "shell/CCEditCommands.h"
#include "shell/CCMainMenuBar.h"
#include "shell/CCWindowActions.h"
#include "shell/CCScripting.h"
#include "shell/CCUpdater.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QDBusConnection>
#include <QFileInfo>
#include <QFontDialog>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <vector>

namespace CCApplicationShell {

namespace {

// Quit kept the panels' state before closing the windows.
bool g_terminationRecorded = false;
// Quit is closing the windows.
bool g_quitting = false;

QPointer<CCScripting> &sharedScripting()
{
    static QPointer<CCScripting> scripting;
    return scripting;
}

CCMainWindowController *front()
{
    return CCWindowActions::frontController();
}

CCDocumentSaving *saving()
{
    CCMainWindowController *c = front();
    return c && c->document() ? c->document()->findChild<CCDocumentSaving *>() : nullptr;
}

using Run = std::function<void(CCMainWindowController *)>;

// A command of the front document window: disabled while there is none (or a sheet is up).
void windowCommand(const char *selector, Run run, std::function<bool(CCMainWindowController *, QAction *)> enabled = {})
{
    CCMainMenuBar::setCommand(QString::fromLatin1(selector),
                              {[run](QAction *) {
                                   if (CCMainWindowController *c = front())
                                       run(c);
                               },
                               [enabled](QAction *item) {
                                   CCMainWindowController *c = front();
                                   return c && (!enabled || enabled(c, item));
                               },
                               [] { return front() != nullptr; }});
}

void command(const char *selector, std::function<void()> run, std::function<bool()> enabled = {})
{
    CCMainMenuBar::setCommand(QString::fromLatin1(selector),
                              {[run](QAction *) { run(); }, [enabled](QAction *) { return !enabled || enabled(); }, {}});
}

void linkCommand(const char *selector, const char *infoKey, void (*open)())
{
    if (FTBundleInfo(QString::fromLatin1(infoKey)).toString().isEmpty())
        return;
    command(selector, open);
    // Shown only while its address leads somewhere: a placeholder of the bundle stays hidden
    // until Preferences hold a real address under the same key.
    const QString key = QString::fromLatin1(infoKey);
    CCMainMenuBar::setCommandShown(QString::fromLatin1(selector), [key] { return CCEnvironmentServices::hasRealAddress(key); });
}

const QString kRecentDocuments = QStringLiteral("FTRecentDocuments");
constexpr int kMaxRecentDocuments = 10;

} // namespace

QStringList recentDocuments()
{
    QStringList existing;
    for (const QString &path : QSettings().value(kRecentDocuments).toStringList())
        if (QFileInfo::exists(path))
            existing << path;
    return existing;
}

void noteRecentDocument(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = QSettings().value(kRecentDocuments).toStringList();
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > kMaxRecentDocuments)
        list.removeLast();
    QSettings().setValue(kRecentDocuments, list);
}

// Fills "Open Recent" with the documents that still exist, newest first, and "Clear Menu".
void fillRecentMenu(QMenu *menu)
{
    menu->clear();
    for (const QString &path : recentDocuments()) {
        QAction *item = menu->addAction(QFileInfo(path).completeBaseName());
        item->setToolTip(path);
        QObject::connect(item, &QAction::triggered, item, [path] {
            if (CCDocumentController *documents = CCDocumentController::sharedDocumentController())
                documents->openDocumentWithContentsOfFile(path);
        });
    }
    if (!menu->isEmpty())
        menu->addSeparator();
    QAction *clear = menu->addAction(FTLocalizedString("Clear Menu", "cc"));
    clear->setEnabled(!recentDocuments().isEmpty());
    QObject::connect(clear, &QAction::triggered, clear, [] { QSettings().remove(kRecentDocuments); });
}

void installLongWorkRunner()
{
    const auto runner = [] { return CCLaunchScriptController::sharedLaunchScriptController(); };
    CCLongWork::setRunner({[runner] { return runner()->isProgressLaunching(); },
                           [runner](QObject *target, const char *method, QWidget *window, const QVariant &data,
                                    const QString &status) { runner()->launchScript(method, target, window, data, status); },
                           [runner](const QString &status) { runner()->setStatusString(status); },
                           [runner](quint32 count) { runner()->setProgressCount(count); },
                           [runner](quint32 delta) { runner()->incrementBy(delta); },
                           [runner](QObject *target) { runner()->finishJobOf(target); }});
}

void terminateApplication()
{
    // Kept while the panels are still up: closing the windows closes them too.
    applicationWillTerminate();
    g_terminationRecorded = true;
    g_quitting = true;
    bool documentWindowLeft = false;
    {
        // Each window closing changes the front window: the menu bar is checked once, after,
        // and not at all when the program then ends.
        CCMainMenuBar::ValidationBatch batch;
        QApplication::closeAllWindows();
        for (QWidget *w : QApplication::topLevelWidgets())
            documentWindowLeft = documentWindowLeft || (w->isVisible() && qobject_cast<CCDocumentWindow *>(w));
        CCMainMenuBar::setProgramEnding(!documentWindowLeft);
    }
    g_quitting = false;
    if (documentWindowLeft)
        g_terminationRecorded = false;
    else
        QCoreApplication::quit();
}

void registerCommands()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    CCEditCommands::registerWithMenuBar();
    // Tools, new objects and guides of the document window.
    for (const CCMainWindowController::CanvasCommand &canvas : CCMainWindowController::canvasCommands())
        CCMainMenuBar::setCommand(QString::fromLatin1(canvas.selector),
                                  {[run = canvas.run](QAction *item) {
                                       if (CCMainWindowController *c = front())
                                           run(c, item);
                                   },
                                   [enabled = canvas.enabled](QAction *item) {
                                       CCMainWindowController *c = front();
                                       return c && enabled(c, item);
                                   },
                                   [] { return front() != nullptr; }});
    for (const char *key : {"lockAllGuidelines", "cropMode"})
        CCMainMenuBar::addAnsweredKey(QString::fromLatin1(key));
    CCContentCommands::registerWithMenuBar();
    const auto docs = [] { return CCDocumentController::sharedDocumentController(); };

    // Application menu.
    command("aboutWindow:", [] { CCAboutController::aboutWindow(); });
    // Offered only once an update address is set (Preferences): without one it cannot succeed.
    command("checkForUpdates:", [] { CCUpdater::sharedUpdater()->checkForUpdatesInteractively(QApplication::activeWindow()); });
    CCMainMenuBar::setCommandShown(QStringLiteral("checkForUpdates:"), &CCUpdater::hasFeed);
    CCDMainPropertiesController::setUpdateCheckHandlers(&CCUpdater::isEnabled, &CCUpdater::setEnabled);
    command("showPreferences:", [] { CCDMainPropertiesController::properties()->showWindow(); });
    command("terminate:", [] {
        // A disc being burnt is asked first: it may keep the program (the user lets it finish)
        // or let it quit once the burn has been aborted. One quit at a time: Quit again while
        // the question is open brings it forward, and a quit that waits for the aborted burn
        // to stop goes on waiting (the printers ask nothing more then).
        static bool asking = false;
        static QMetaObject::Connection waiting;
        if (asking) {
            if (QWidget *question = QApplication::activeModalWidget()) {
                question->raise();
                question->activateWindow();
            }
            return;
        }
        CADocumentController *guard = CADocumentController::shared();
        asking = true;
        const CCDiscPrinter::TerminateReply reply =
            guard ? guard->applicationShouldTerminate() : CCDiscPrinter::TerminateNow;
        asking = false;
        switch (reply) {
        case CCDiscPrinter::TerminateCancel:
            return;
        case CCDiscPrinter::TerminateLater:
            if (!waiting)
                waiting = QObject::connect(guard, &CADocumentController::terminateNow, qApp, [] { terminateApplication(); },
                                           Qt::SingleShotConnection);
            return;
        case CCDiscPrinter::TerminateNow:
            break;
        }
        QObject::disconnect(waiting);
        terminateApplication();
    });
    // File menu.
    command("newDocument:", [docs] { if (CCDocumentController *d = docs()) d->openUntitledDocument(); });
    command("openDocument:", [docs] { if (CCDocumentController *d = docs()) d->openDocument(); });
    // "Open Recent" is filled each time it opens.
    command("openRecentDocument:", [] {});
    // Close acts on the window in front, whatever it is.
    command("performClose:", [] {
        QWidget *window = QApplication::activeWindow();
        if (auto *documentWindow = qobject_cast<CCDocumentWindow *>(window); documentWindow && documentWindow->windowController())
            documentWindow->windowController()->close();
        else if (window)
            window->close();
    }, [] { return QApplication::activeWindow() != nullptr; });
    // Saving may give the document a new name, which the window's title shows. (A window closed
    // while its document was being saved has none to show.)
    const auto savingWith = [](bool (CCDocumentSaving::*command)()) {
        return [command](CCMainWindowController *c) {
            const QPointer<CCMainWindowController> window(c);
            if (CCDocumentSaving *s = saving())
                (s->*command)();
            if (!window)
                return;
            window->updateWindowTitle();
            if (window->document())
                noteRecentDocument(window->document()->filePath());
        };
    };
    windowCommand("saveDocument:", savingWith(&CCDocumentSaving::save));
    windowCommand("saveDocumentAs:", savingWith(&CCDocumentSaving::saveAs));
    windowCommand("saveDocumentAsTemplate:", [](CCMainWindowController *) { if (CCDocumentSaving *s = saving()) s->saveAsTemplate(); });
    // Export: the save panel with the export formats where the program has the export, else a
    // copy of the document.
    windowCommand("saveDocumentTo:", [](CCMainWindowController *c) {
        if (!CCExportCommand::run(c->document(), c->window()))
            if (CCDocumentSaving *s = saving())
                s->saveACopy();
    });
    // Print… and Calibrate Printer…, where the program has the printing layer.
    if (CCPrintCommand::isPrintInstalled())
        windowCommand("printDocument:", [](CCMainWindowController *c) { CCPrintCommand::print(c->document(), c->window()); });
    // The picture list of merged pictures (the inspector's "Browse…" of the list source).
    CCWindowActions::registerAction(QStringLiteral("openListImagePathesSelect:"));
    // Calibration needs the paper the design element prints on, and a LightScribe disc has no
    // printer to calibrate.
    if (CCPrintCommand::isCalibrateInstalled())
        windowCommand("calibratePrinter:", [](CCMainWindowController *c) { CCPrintCommand::calibrate(c->document(), c->window()); },
                      [](CCMainWindowController *c, QAction *) {
                          const QString paper = c->document() ? c->document()->paperName() : QString();
                          return !paper.isEmpty() && !paper.startsWith(QLatin1String("LightScribe"));
                      });
    // "Change Layout…" (and the Design Element menu's own item): the layout sheet that changes
    // the current design element.
    CCWindowActions::registerAction(QStringLiteral("changeDesignElement:"));
    // Commands the document window's own actions answer (design elements, custom papers).
    for (const char *selector : {"duplicateDesignElement:", "deleteDesignElement:", "customPaperDialog:"}) {
        const QString name = QString::fromLatin1(selector);
        windowCommand(selector, [name](CCMainWindowController *c) {
            if (QAction *action = c->findChild<QAction *>(name))
                action->trigger();
        }, [name](CCMainWindowController *c, QAction *) {
            QAction *action = c->findChild<QAction *>(name);
            return action && action->isEnabled();
        });
    }
    windowCommand("revertDocumentToSaved:", [](CCMainWindowController *c) { if (CCDocumentSaving *s = saving()) s->revert(); c->updateWindowTitle(); },
                  [](CCMainWindowController *, QAction *) { return saving() && saving()->canRevert(); });

    // Edit menu.
    windowCommand("undo:", [](CCMainWindowController *c) { if (c->undoManager()) c->undoManager()->undo(); },
                  [](CCMainWindowController *c, QAction *item) {
                      UndoManager *undo = c->undoManager();
                      item->setText(undo ? undo->undoMenuItemTitle() : FTLocalizedString("Undo", "cc"));
                      return undo && undo->canUndo();
                  });
    windowCommand("redo:", [](CCMainWindowController *c) { if (c->undoManager()) c->undoManager()->redo(); },
                  [](CCMainWindowController *c, QAction *item) {
                      UndoManager *undo = c->undoManager();
                      item->setText(undo ? undo->redoMenuItemTitle() : FTLocalizedString("Redo", "cc"));
                      return undo && undo->canRedo();
                  });

    // View menu.
    windowCommand("zoomIn:", [](CCMainWindowController *c) { c->zoomIn(); });
    windowCommand("zoomOut:", [](CCMainWindowController *c) { c->zoomOut(); });
    windowCommand("setZoom100:", [](CCMainWindowController *c) { c->setZoom100(); });
    windowCommand("showRuler:", [](CCMainWindowController *c) { c->showRuler(); },
                  [](CCMainWindowController *c, QAction *item) {
                      item->setText(FTLocalizedString(c->rulersVisible() ? "Hide Rulers" : "Show Rulers", "cc"));
                      return true;
                  });
    windowCommand("showLayoutElements:", [](CCMainWindowController *c) { c->showLayoutElements(); });
    windowCommand("togglePagesPreviewPanel:", [](CCMainWindowController *c) { c->togglePagesPreviewPanel(); },
                  [](CCMainWindowController *c, QAction *item) {
                      const bool booklet = c->document() && c->document()->isMultipageBooklet();
                      item->setText(FTLocalizedString(booklet && c->isPagesPreviewPanelVisible() ? "Hide Pages Preview"
                                                                                                 : "Show Pages Preview",
                                                      "cc"));
                      return booklet;
                  });
    // The comment of the current page: one window for every document window.
    windowCommand("togglePageCommentWindowVisible:",
                  [](CCMainWindowController *) { CCPageCommentController::sharedPageCommentController()->toggleWindowVisible(); },
                  [](CCMainWindowController *, QAction *item) {
                      item->setText(FTLocalizedString(CCPageCommentController::sharedPageCommentController()->windowVisible()
                                                          ? "Hide Page Comment Panel"
                                                          : "Show Page Comment Panel",
                                                      "cc"));
                      return true;
                  });
    windowCommand("runToolbarCustomizationPalette:", [](CCMainWindowController *c) { c->runCustomizeToolbarDialog(); });
    for (const char *key : {"zoomFitWidth", "zoomFitHeight", "zoomFitPage", "editBackgroundMode", "showForegroundObjects",
                            "fullScreenMode"})
        CCMainMenuBar::addAnsweredKey(QString::fromLatin1(key));
    // Insert menu: the linked data files read again; the data files of fields and barcodes (the
    // canvas's menu and the inspector's "Choose…").
    for (const char *key : {"updateLinkedData", "openDataFileForFileField", "openDataFileForBarcode"})
        CCMainMenuBar::addAnsweredKey(QString::fromLatin1(key));
    installLongWorkRunner();
    // Keys the component wrappers answer for the selection.
    for (const char *key : {"hasShadow", "textIncreseFontSize", "textDecreseFontSize", "imageTiled"})
        CCMainMenuBar::addAnsweredKey(QString::fromLatin1(key));

    // Window menu.
    command("performMiniaturize:", [] { if (QWidget *w = QApplication::activeWindow()) w->showMinimized(); },
            [] { return QApplication::activeWindow() != nullptr; });
    command("arrangeInFront:", [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<CCDocumentWindow *>(w) && w->isVisible())
                w->raise();
    });
    // "clipArtCollection:" and "smartShapesCollection:" belong to the clip-art pane's owner.
    windowCommand("collapseClipartPanel:", [](CCMainWindowController *c) { c->collapseClipartPanel(); });

    // Help menu: the help book, and the web pages the bundle names.
    if (QFileInfo(helpPagePath(QStringLiteral("index.html"))).isFile())
        command("showHelp:", [] { GoToMyHelpAnchor(QStringLiteral("index.html")); });
    linkCommand("gotoHomePage", "FTHomePageURL", &CCEnvironmentServices::gotoHomePage);
    linkCommand("gotoUsefulResources", "FTUsefulRecourcesURL", &CCEnvironmentServices::gotoUsefulResources);
    linkCommand("gotoGlyphora", "FTGlyphoraLinkURL", &CCEnvironmentServices::gotoGlyphora);
    linkCommand("gotoShimmerlab", "FTMirvaleLinkURL", &CCEnvironmentServices::gotoShimmerlab);
    linkCommand("sendFeedBack", "FTSupportEmail", &CCEnvironmentServices::sendFeedBack);
}

namespace {

// The submenu of a menu item whose data is `tag`, searched below `menu`.
QMenu *submenuWithTag(QMenu *menu, int tag)
{
    for (QAction *a : menu->actions()) {
        if (!a->menu())
            continue;
        if (a->data().toInt() == tag)
            return a->menu();
        if (QMenu *found = submenuWithTag(a->menu(), tag))
            return found;
    }
    return nullptr;
}

// File > Design Element > Add and Change end with the user's custom design elements.
void addCustomDesignElementItems()
{
    const QStringList names = CCPageCommands::customDesignElementNames();
    if (names.isEmpty())
        return;
    for (QMenu *top : CCMainMenuBar::shared()->menus()) {
        for (const bool adding : {true, false}) {
            QMenu *menu = submenuWithTag(top, adding ? 351 : 352);
            if (!menu)
                continue;
            menu->addSeparator();
            QMenu *custom = menu->addMenu(menuTitle(FTLocalizedString("Custom Design Elements", "vosk")));
            custom->setObjectName(QStringLiteral("customDesignElements"));
            for (const QString &name : names)
                QObject::connect(custom->addAction(menuTitle(name)), &QAction::triggered, custom, [adding, name] {
                    if (CCMainWindowController *c = front())
                        c->performAction(adding ? QStringLiteral("addCustomDesignElement:") : QStringLiteral("changeToCustomDesignElement:"),
                                         name);
                });
        }
    }
}

} // namespace

void installDesignElementMenus(QObject *owner)
{
    // The Design Element menu's Add and Change submenus list every kind of design element; a
    // choice adds one to, or changes the current one of, the front window's project.
    auto *designElements = new CADocumentController(owner);
    const auto fill = [designElements] {
        for (QMenu *menu : CCMainMenuBar::shared()->menus())
            designElements->fillDesignElementsMenu(menu);
        addCustomDesignElementItems();
    };
    fill();
    // The user's custom elements come and go with the custom design element dialog.
    NotificationCenter::defaultCenter()->addObserver(designElements, QStringLiteral("Custom Desing List Changed"), nullptr,
                                                     [fill](const Notification &) { fill(); });
    QObject::connect(designElements, &QObject::destroyed, [designElements] {
        NotificationCenter::defaultCenter()->removeObserver(designElements);
    });
    QObject::connect(designElements, &CADocumentController::addDesignElement, owner, [](int kind) {
        if (CCMainWindowController *c = front())
            c->performAction(QStringLiteral("addDesignElementOfKind:"), kind);
    });
    QObject::connect(designElements, &CADocumentController::changeDesignElement, owner, [](int kind) {
        if (CCMainWindowController *c = front())
            c->performAction(QStringLiteral("changeDesignElementToKind:"), kind);
    });
}

std::vector<std::function<void()>> &willTerminateHandlers()
{
    static std::vector<std::function<void()>> handlers;
    return handlers;
}

void applicationWillTerminate()
{
    CCEnvironment::setColorPanelVisible(CCColorPanel::shared()->isVisible());
    QFontDialog *fonts = CCFontPanel::shared()->dialog();
    CCEnvironment::setFontPanelVisible(fonts && fonts->isVisible());
    for (const std::function<void()> &handler : willTerminateHandlers())
        handler();
}

void addWillTerminateHandler(std::function<void()> handler)
{
    if (handler)
        willTerminateHandlers().push_back(std::move(handler));
}

namespace {

// Watches a window until its first frame is on the screen: its first expose handled (a widget
// window paints and flushes it there), then the window system caught up with what was sent.
class FirstFrameWatch : public QObject
{
public:
    FirstFrameWatch(QWindow *window, std::function<void()> done)
        : QObject(window), m_window(window), m_done(std::move(done))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Seen before the window handles it: what follows runs once it has.
        if (watched == m_window && event->type() == QEvent::Expose && !m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] {
                m_queued = false;
                if (!m_window->isExposed())
                    return;
                m_window->removeEventFilter(this);
                QGuiApplication::sync();
                std::function<void()> done = std::move(m_done);
                deleteLater();
                done();
            });
        }
        return false;
    }

private:
    QWindow *m_window;
    std::function<void()> m_done;
    bool m_queued = false;
};

// Calls `done` once `window` shows its first frame; at once where it already does.
void afterFirstFrame(QWidget *window, std::function<void()> done)
{
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle || handle->isExposed()) {
        done();
        return;
    }
    new FirstFrameWatch(handle, std::move(done));
}

} // namespace

void applicationWillFinishLaunching(CCDocumentController *documents)
{
    // Other ways out (the last window closing, the session ending) keep the same state, unless
    // Quit already kept it before closing the windows.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
        if (!g_terminationRecorded)
            applicationWillTerminate();
    });
    installDesignElementMenus(documents);
    CCDMainPropertiesController::properties();

    // Start-up measurements end the program as soon as the first document window is up with the
    // panels it brings back (the inspector, as the preferences leave it) and its first frame is on
    // the screen: the launch a user sees. Quitting before the panels came back, or as a plain quit
    // that closes the windows first, would store them as hidden for the next launch.
    if (qEnvironmentVariableIsSet("LUMORA_QUIT_AFTER_LAUNCH"))
        QObject::connect(documents, &CCDocumentController::documentOpened, documents, [documents] {
            // As Quit ends it: the panels' state is kept before the windows close.
            const QPointer<CCDocumentController> docs(documents);
            const auto quit = [docs] {
                CCMainWindowController *front = docs ? docs->frontWindowController() : nullptr;
                afterFirstFrame(front ? front->window() : nullptr,
                                [] { QTimer::singleShot(0, qApp, [] { terminateApplication(); }); });
            };
            if (CCMainWindowController::firstWindowUpdateDone())
                quit();
            else
                CCMainWindowController::addFirstWindowUpdateHandler(quit);
        });

    QObject::connect(documents, &CCDocumentController::documentOpened, documents,
                     [](CADocument *document) { noteRecentDocument(document->filePath()); });

    QPointer<CCDocumentController> docs(documents);
    CCScripting::Opener opener;
    opener.open = [docs](const QString &path, QString *error) {
        return docs ? docs->openDocumentWithContentsOfFile(path, error) : nullptr;
    };
    opener.openUntitled = [docs] { return docs ? docs->openUntitledDocument() : nullptr; };
    auto *scripting = new CCScripting(QDBusConnection::sessionBus(), opener, documents);
    if (scripting->start())
        sharedScripting() = scripting;
    else
        delete scripting;
}

bool isQuitting()
{
    return g_quitting;
}

CCScripting *scripting()
{
    return sharedScripting();
}

} // namespace CCApplicationShell
