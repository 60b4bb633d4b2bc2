// Lumora's entry point.

#include "barcode/CFTBarCode.h"
#include "foundation/CAEnvironment.h"
#include "formats/FTFormats.h"
#include "inspector/AInspectorController.h"
#include "foundation/FTBundle.h"
#include "document/ui/CCPaperServices.h"
#include "model/FTComponentClasses.h"
#include "shell/CCApplication.h"
#include "shell/CCApplicationStyle.h"
#include "shell/CCDAssistantController.h"
#include "shell/CCScripting.h"
#include "shell/CCApplicationShell.h"
#include "shell/CCDocumentController.h"
#include "shell/CCMainMenuBar.h"
#include "shell/CCStartup.h"
#include "shell/CCUpdater.h"
#include "shell/CCWellcomeWindowController.h"
#include "text/editor/CCTextView.h"
#include "widgets/CCWindowPlacement.h"

#include <QScreen>
#include <QStyle>
#include <QSettings>
#include <QTimer>

#include <memory>

// Brings the application up in a fixed order: settings that must precede the application object,
// then identity and preferences, crash marking, registration of components and formats, and last
// the document controller with its menu commands. Work on documents waits for the event loop,
// which runs until the program quits. The document controller and the assistant window are locals
// here, and the callbacks registered below refer to them, so both have to outlive the loop.
int main(int argc, char *argv[])
{
    if (CCStartup::hasNoAssistantArgument(argc, argv))
        CAEnvironment::sharedEnvironment()->setNoAssistantRunMode(true);

    CCApplication app(argc, argv);
    QApplication::setStyle(new CCApplicationStyle(QApplication::style()->name()));
    // Every window opens wholly on the screen it appears on.
    CCWindowPlacement::installScreenGuard();
    QCoreApplication::setOrganizationName(QStringLiteral("Lumora"));
    QCoreApplication::setApplicationName(FTBundleInfo(QStringLiteral("CFBundleName")).toString());
    QCoreApplication::setApplicationVersion(FTBundleInfo(QStringLiteral("CFBundleShortVersionString")).toString());
    {
        // A default QSettings finds its store by the organization and application names, so both
        // are set above. Without a primary screen the width passed on is 0.
        QSettings settings;
        const QScreen *screen = QGuiApplication::primaryScreen();
        CCStartup::seedPreferences(settings, screen ? screen->geometry().width() : 0);
    }

    // Asked before this run writes its own marker; the answer is kept for the deferred launch step
    // below.
    const bool crashed = CCApplication::previousLaunchCrashed();
    CCApplication::writeCrashMarker();
    CCApplication::installCrashHandlers();

    FTRegisterComponentClasses();
    FTRegisterBarcodeComponent();
    FTRegisterFormats();
    CCTextView::install();
    CCInstallPaperServices();

    CCDocumentController documents;
    // The assistant's window is made when it is first asked for; a launch straight to a document
    // never makes it.
    std::unique_ptr<CCDAssistantController> assistantWindow;
    // Captures by reference, so copies of this lambda held by commands all share the one window,
    // made at the first call.
    const auto assistant = [&]() -> CCDAssistantController & {
        if (!assistantWindow)
            assistantWindow = std::make_unique<CCDAssistantController>(&documents);
        return *assistantWindow;
    };
    documents.setAssistantShower([assistant] { assistant().showDialog(); });
    documents.setWelcomeShower([] { CCWellcomeWindowController::sharedWellcomeWindow()->showWindow(); });
    CCMainMenuBar::setCommand(QStringLiteral("runAssistant:"), {[assistant](QAction *) { assistant().showDialog(); }, {}, {}});
    CCMainMenuBar::setCommand(QStringLiteral("showWellcomeWindow:"),
                              {[](QAction *) { CCWellcomeWindowController::sharedWellcomeWindow()->showWindow(); }, {}, {}});
    CCApplicationShell::applicationWillFinishLaunching(&documents);
    AInspectorController::install();
    if (CCScripting *scripting = CCApplicationShell::scripting())
        scripting->setAssistantOpener([assistant](const QString &, const QString &category) {
            assistant().showDialogWithCategory(category);
        });
    QStringList files;
    const QStringList arguments = QCoreApplication::arguments();
    // Argument 0 is the program. Words starting with a dash are dropped: "-x a.voskdoc" leaves
    // only a.voskdoc.
    for (int i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith(QLatin1Char('-')))
            files << arguments[i];
    // A zero timer fires once exec() runs. The files and the crash flag are copied into it.
    QTimer::singleShot(0, &documents, [&documents, files, crashed] {
        documents.applicationDidFinishLaunching(files, crashed);
        CCUpdater::sharedUpdater()->checkForUpdatesInteractively(QApplication::activeWindow(), true);
    });

    const int status = app.exec();
    // Reached only when the loop returns, so a run that dies earlier leaves its marker behind.
    CCApplication::removeCrashMarker();
    return status;
}
