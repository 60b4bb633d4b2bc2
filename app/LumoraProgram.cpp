#include "app/LumoraProgram.h"

#include "barcode/CFTBarCode.h"
#include "document/ui/CCDocumentSaving.h"
#include "document/ui/CCEditableComponent.h"
#include "discprint/CCDDiscPrintHelpers.h"
#include "discprint/CCDDiscPrinters.h"
#include "discprint/ui/CCDDiscPrintUI.h"
#include "discprint/ui/CCDPrintingAlertController.h"
#include "document/ui/CCPaperServices.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDSizePresets.h"
#include "formats/FTFormats.h"
#include "formats/FTFormatsXml.h"
#include "formats/FTPaperChoice.h"
#include "formats/FTUserSettingsFile.h"
#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "foundation/CImageURL.h"
#include "import/core/CCImportInstall.h"
#include "inspector/AInspectorController.h"
#include "mainwindow/CCMainWindowInstall.h"
#include "media/photos/CCDAssistantImportConroller.h"
#include "media/catalog/CCImageEditorController.h"
#include "media/catalog/CCPictCell.h"
#include "media/movies/CCMovieFrameCapture.h"
#include "media/web/CGoogleMapsBrowserController.h"
#include "media/web/CCWebSearchCommands.h"
#include "media/CCMediaInstall.h"
#include "platform/AddressSanitizer.h"
#include "platform/EndingSignals.h"
#include "platform/FontConfigAhead.h"
#include "platform/FreshMemory.h"
#include "platform/Preferences.h"
#include "platform/ProgramEnd.h"
#include "platform/ThreadPlacement.h"
#include "model/FTComponentClasses.h"
#include "printing/ui/CCDPrintCommands.h"
#include "printing/ui/CCExportPanel.h"
#include "shell/CCApplication.h"
#include "shell/CCApplicationShell.h"
#include "shell/CCApplicationStyle.h"
#include "shell/CCDAssistantController.h"
#include "shell/CCDMainPropertiesController.h"
#include "shell/CCDocumentController.h"
#include "shell/CCMainMenuBar.h"
#include "shell/CCMigration.h"
#include "shell/CCScripting.h"
#include "shell/CCStartup.h"
#include "shell/CCUpdater.h"
#include "shell/CCWellcomeWindowController.h"
#include "text/editor/CCTextView.h"
#include "widgets/CCSvgIcon.h"
#include "widgets/CCWindowPlacement.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace LumoraProgram {

namespace {

// The application pool's threads while the program starts, and how long that lasts.
constexpr int kLaunchThreads = 1;
constexpr std::chrono::milliseconds kLaunchSettled{2000};

// What start() made; it lives until finish().
struct Running
{
    std::unique_ptr<CCDocumentController> documents;
    // Made when first asked for: a launch straight to a document never makes it.
    std::unique_ptr<CCDAssistantController> assistant;
};

Running *&running()
{
    static Running *program = nullptr;
    return program;
}

// The threads that the start-up starts beside the main thread, by name, each once; finish()
// waits for them.
std::map<QString, QThread *> &startupHelpers()
{
    static std::map<QString, QThread *> helpers;
    return helpers;
}

void startHelper(const QString &name, std::function<void()> work)
{
    QThread *&helper = startupHelpers()[name];
    if (helper)
        return;
    helper = QThread::create(ThreadPlacement::awayFromCaller(std::move(work)));
    helper->setObjectName(name);
    helper->start();
}

// Whether the window system's clipboard tells a picture it offers by the picture formats Qt reads,
// which Qt lists by loading every image plugin: on X and on Wayland.
bool clipboardListsPictureFormats()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

CCDAssistantController &assistant()
{
    Running *program = running();
    if (!program->assistant)
        program->assistant = std::make_unique<CCDAssistantController>(program->documents.get());
    return *program->assistant;
}

} // namespace

Options optionsFromArguments(int argc, const char *const *argv)
{
    Options options;
    options.noAssistant = CCStartup::hasNoAssistantArgument(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (argv[i] && argv[i][0] != '-')
            options.files << QString::fromLocal8Bit(argv[i]);
    if (options.noAssistant)
        CAEnvironment::sharedEnvironment()->setNoAssistantRunMode(true);
    return options;
}

namespace {

// The sizes an X window manager is handed a window's icon at: Qt draws a scalable icon at each for
// the first window it makes. Other window systems take the icon from the desktop entry.
QList<QSize> windowIconSizes()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return {QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(128, 128)};
}

} // namespace

QIcon applicationIcon()
{
    // Drawn ahead at those sizes on the icons' thread while the program is put together (some
    // 1 ms of the first window's making otherwise).
    return CCSvgIcon(QStringLiteral(":/resources/app/lumora.svg"), windowIconSizes());
}

void prepareApplication(QApplication &app)
{
    // The font database (fontconfig's list read, every face registered: some 10 ms at a launch)
    // is filled on a worker thread while the program is put together, started first since the
    // first text measured, in the document window, waits for it. Its functions are thread-safe;
    // the application's pool is waited for before the application goes.
    QThreadPool *pool = QThreadPool::globalInstance();
    // Qt splits its image conversions and large fills over this pool, and the first of them
    // would start a thread per processor: with the windows' first drawing, that costs a launch
    // far more than the split saves. Until the program has settled, one thread does (the font
    // database is filled there first, which the windows' first drawing needs anyway); then the
    // pool has every processor again. The clip-art pane's picture loaders likewise start one
    // thread, not one for each cell the first drawing shows.
    pool->setMaxThreadCount(std::min(pool->maxThreadCount(), kLaunchThreads));
    // Then the user interface font is measured there once: the families its missing characters
    // fall back to, which the first font the main thread loads asks fontconfig to sort (some
    // 1 ms), are kept for the whole program. The fill allocates some 600 KB on that thread: its
    // heap is taken at once first. fontconfig's own configuration, which the fill starts from, is
    // read from the start of main() (FontConfigAhead): the fill waits for it rather than
    // reading it again beside it.
    pool->start(ThreadPlacement::awayFromCaller([] {
        FreshMemory::prepareHeap(std::size_t(1) << 20);
        FontConfigAhead::wait();
        QFontDatabase::families();
        QFontMetrics(QGuiApplication::font()).height();
    }));
    CCPictCell::setLoaderThreads(kLaunchThreads);
    QTimer::singleShot(kLaunchSettled, &app, [] {
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
        CCPictCell::setLoaderThreads(CCPictCell::kMaxLoaders);
    });
    // The string tables, which the menus made next look up first, are read meanwhile.
    FTPrefetchStringTables();
    // The session bus, which the scripting interface registers on at start, is opened on a thread
    // of its own meanwhile: Qt's bus thread is started and the bus greeted while the program is put
    // together, not while the main thread waits (some 2 ms). The start asks for the same
    // connection; until the opener is through, it waits for it there.
    startHelper(QStringLiteral("Session bus opener"), [] { QDBusConnection::sessionBus(); });
    // The Edit menu's Paste follows the clipboard, and the first window asks for its formats as it
    // is made. On X and on Wayland, that answer tells whether a picture is offered by the picture
    // formats Qt reads, and Qt lists those by loading every image plugin and the libraries they
    // use, whatever the clipboard holds: some 5 ms of the main thread at a launch on X. They are
    // listed meanwhile on a thread of their own (Qt hands the plugins to the main thread), so the
    // window's question finds them loaded.
    if (clipboardListsPictureFormats())
        startHelper(QStringLiteral("Picture formats lister"), [] { QImageReader::supportedImageFormats(); });
    // The databases the untitled document and the inspector read first are read and parsed
    // meanwhile too, each on a thread of its own (some 2 ms of the main thread otherwise).
    CCDDesignElementFormat::prefetchDesignElementFormats();
    CCDSizePresets::prefetchSizePresets();
    QApplication::setStyle(new CCApplicationStyle(QApplication::style()->name()));
    // Every window opens wholly on the screen it appears on.
    CCWindowPlacement::installScreenGuard();
    QCoreApplication::setOrganizationName(QStringLiteral("Lumora"));
    QCoreApplication::setApplicationName(FTBundleInfo(QStringLiteral("CFBundleName")).toString());
    QCoreApplication::setApplicationVersion(FTBundleInfo(QStringLiteral("CFBundleShortVersionString")).toString());
    // The installed desktop entry is "lumora.desktop": window managers match the windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("lumora"));
    // The user settings file, in the folder the names just set make, holds the size presets the
    // inspector's design sheet lists: read on the pool after the fonts, opening the property
    // list library there (some 0.8 ms of the main thread otherwise).
    FTUserSettingsFile::readAhead();
    app.setWindowIcon(applicationIcon());
    QSettings &settings = lumora::prefs::store();
    const QScreen *screen = QGuiApplication::primaryScreen();
    CCStartup::seedPreferences(settings, screen ? screen->geometry().width() : 0);
}

void installSubsystems()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // foundation: pictures by address (placeholders of web pictures) are downloaded.
    CImageURL::install();
    // model, barcode, formats: what reading documents needs.
    FTRegisterComponentClasses();
    FTRegisterBarcodeComponent();
    FTRegisterFormats();
    // text: the in-place editors.
    CCTextView::install();
    // document: the paper services and the wrappers the windows edit.
    CCInstallPaperServices();
    CCEditableComponent::install();
    // mainwindow: the document windows, their canvas drawing, circle-text editor, spelling walk
    // and the command modules each window attaches.
    CCMainWindowInstall::install();
    // inspector.
    AInspectorController::install();
    // discprint: the LightScribe host library, the Labelflash driver and their progress windows;
    // the library's file in Preferences, the tips of Help > Direct-to-Disc Printing…, and the
    // disc publisher's tray paper as the standard tray paper when one is installed.
    CCDDiscPrintUI::install();
    CCDMainPropertiesController::setLightScribeLibraryHandler(&CCDDiscPrinters::useLightScribeLibrary);
    CCMainMenuBar::setCommand(QStringLiteral("showDirectToDiscTips:"), {[](QAction *) {
                                  CCDPrintingAlertController *tips = CCDPrintingAlertController::printingAlert();
                                  tips->show();
                                  tips->raise();
                                  tips->activateWindow();
                              }, {}, {}});
    FTPaperChoice::setPrimeraProbe(&isPrimeraPrinterInstalled);
    // printing: Print…, Calibrate Printer…, Export… and the vector export scripting uses.
    CCDPrintCommands::install();
    CCExportPanel::install();
    // import: the data-file chooser and the record formatter.
    CCImportInstall::install();
    // media: the catalog panel in the document window's source panel and the Import items; the
    // image editor of Format > Image > Edit…; the movie frame capture.
    installCatalogPanel();
    CCImageEditorController::install();
    // media: the new-project assistant's import step (the import dialogs inside the assistant).
    CCDAssistantImportConroller::install();
    CCMovieFrameCapture::install();
    CGoogleMapsBrowserController::install();
    CCWebSearchCommands::install();
}

CCDocumentController *start(const Options &options)
{
    if (running())
        return running()->documents.get();

    // An older installation's folders are taken over only while this version has no support
    // folder of its own: before anything (the crash marker first) creates it.
    CCMigration::migrateAtLaunch();
    const bool crashed = CCApplication::previousLaunchCrashed();
    CCApplication::writeCrashMarker();
    CCApplication::installCrashHandlers();
    // Asked to end by a signal, the program keeps the edits as copies that the next launch
    // offers (its crash marker stays); with nothing to offer, the end is as orderly as a quit.
    EndingSignals::install([](int signal) {
        if (!CCDocumentSaving::autosaveAll())
            CCApplication::removeCrashMarker();
        ProgramEnd::endBySignal(signal);
    });

    auto *program = new Running;
    running() = program;
    program->documents = std::make_unique<CCDocumentController>();
    CCDocumentController *documents = program->documents.get();
    documents->setAssistantShower([] { assistant().showDialog(); });
    documents->setWelcomeShower([] { CCWellcomeWindowController::sharedWellcomeWindow()->showWindow(); });

    // After an end (the tests start the program again in one process) the items are checked anew.
    CCMainMenuBar::setProgramEnding(false);
    {
        // The menu bar's items are checked once, when every piece has registered its commands.
        CCMainMenuBar::ValidationBatch batch;
        CCMainMenuBar::revalidateAll();
        installSubsystems();
        CCApplicationShell::registerCommands();
        CCMainMenuBar::setCommand(QStringLiteral("runAssistant:"), {[](QAction *) { assistant().showDialog(); }, {}, {}});
        CCMainMenuBar::setCommand(QStringLiteral("showWellcomeWindow:"),
                                  {[](QAction *) { CCWellcomeWindowController::sharedWellcomeWindow()->showWindow(); }, {}, {}});
        CCApplicationShell::applicationWillFinishLaunching(documents);
        if (CCScripting *scripting = CCApplicationShell::scripting())
            scripting->setAssistantOpener(
                [](const QString &, const QString &category) { assistant().showDialogWithCategory(category); });
    }

    const QStringList files = options.files;
    const bool checkForUpdates = options.checkForUpdates;
    QTimer::singleShot(0, documents, [documents, files, crashed, checkForUpdates] {
        documents->applicationDidFinishLaunching(files, crashed);
        if (checkForUpdates)
            CCUpdater::sharedUpdater()->checkForUpdatesInteractively(QApplication::activeWindow(), true);
    });
    return documents;
}

CCDocumentController *documents()
{
    return running() ? running()->documents.get() : nullptr;
}

void finish()
{
    for (auto &[name, helper] : std::exchange(startupHelpers(), {})) {
        helper->wait();
        delete helper;
    }
    CCApplication::removeCrashMarker();
    FTFormatsXml::discardPrefetched();
    FTWaitForPrefetchedStringTables();
    CCFinishSvgIconsAhead();
    Running *program = running();
    if (!program)
        return;
    // No work of the program's threads may outlive the application.
    endCatalogPanel();
    program->assistant.reset();
    program->documents.reset();
    delete program;
    running() = nullptr;
}

bool mayEndAtOnce()
{
#if defined(LUMORA_ADDRESS_SANITIZER)
    return false;
#endif
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return !clipboard || !clipboard->ownsClipboard();
}

} // namespace LumoraProgram
