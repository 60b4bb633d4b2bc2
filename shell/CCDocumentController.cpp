/*
 * Brings documents from a blank start, a file or a recovery copy into a window, and decides at
 * launch which of these happen. The routes meet in showDocument, which takes ownership of the
 * document, makes its window, and attaches menu bar, autosaving and the question asked on closing;
 * a null result means the document has already been deleted. Dialogs are reached through
 * replaceable functions kept in static variables, shared by the whole process. m_documents holds
 * weak pointers, so a deleted document drops out of documents() by itself.
 */
#include "shell/CCDocumentController.h"

#include "document/CADocument.h"
#include "document/ui/CCDocumentFileDialog.h"
#include "document/ui/CCDocumentSaving.h"
#include "foundation/CAEnvironment.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCTextCommands.h"
#include "platform/KeyValueApplication.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/ProcessTag.h"
#include "shell/CCApplication.h"
#include "shell/CCMainMenuBar.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QImageReader>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <optional>

namespace {

// Points to the controller constructed last; its destructor clears it only if no later one has
// taken the place.
CCDocumentController *g_shared = nullptr;

// The message is the box's text (a window title is cut short); the title names the program.
void showAlert(QWidget *window, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), title, QMessageBox::Ok, window);
    box.setInformativeText(text);
    box.exec();
}

// Returns a reference to the one stored function, made on first use, so that setAlert can replace
// it by assignment. The other dialogs below follow the same pattern.
CCDocumentController::Alert &alert()
{
    static CCDocumentController::Alert a = &showAlert;
    return a;
}

// Blocks until answered, and is true for the `yes` button alone; dismissing the box counts as no.
bool askQuestion(QWidget *window, const QString &title, const QString &text, const QString &yes, const QString &no)
{
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), title, QMessageBox::NoButton, window);
    box.setInformativeText(text);
    QPushButton *open = box.addButton(yes, QMessageBox::AcceptRole);
    box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(open);
    box.exec();
    return box.clickedButton() == open;
}

CCDocumentController::Question &question()
{
    static CCDocumentController::Question q = &askQuestion;
    return q;
}

// A document is a folder package: the dialog shows packages as documents and picks them.
QString chooseDocumentToOpen(QWidget *window)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return CCDocumentFileDialog::chooseDocument(window, FTLocalizedString("Open", "cc"), folder,
                                                CCDocumentFileDialog::Mode::Open);
}

CCDocumentController::Chooser &chooser()
{
    static CCDocumentController::Chooser c = &chooseDocumentToOpen;
    return c;
}

// The question asked before an edited document closes (a window-modal message box).
int askBeforeClosing(QWidget *window, const QString &name)
{
    // The name goes in after the translation has been looked up, so the lookup key stays the same
    // for each document.
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    FTLocalizedString("Do you want to save the changes made to the document “%@”?", "cc")
                        .replace(QStringLiteral("%@"), name),
                    QMessageBox::NoButton, window);
    box.setInformativeText(FTLocalizedString("Your changes will be lost if you don’t save them.", "cc"));
    QPushButton *save = box.addButton(FTLocalizedString("Save", "cc"), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(FTLocalizedString("Don’t Save", "cc"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(save);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    // The numbers are the CloseQuestion answers: 1 save, 2 close without saving. Whatever else
    // ends the box gives 0, which keeps the window open.
    return box.clickedButton() == save ? 1 : box.clickedButton() == discard ? 2 : 0;
}

CCDocumentController::CloseQuestion &closeQuestion()
{
    static CCDocumentController::CloseQuestion q = &askBeforeClosing;
    return q;
}

void showReadReport(QWidget *window, const QString &title, const QString &text)
{
    // open() returns at once, unlike exec() in showAlert, so the box has to outlive this function:
    // it is made on the heap and deletes itself when closed. The document's opening can finish
    // while the message is still up.
    auto *box = new QMessageBox(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), title, QMessageBox::Ok, window);
    box->setInformativeText(text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

CCDocumentController::ReadReportMessage &readReportMessage()
{
    static CCDocumentController::ReadReportMessage m = &showReadReport;
    return m;
}

// What a read left out, in a few sentences (empty when the file read whole).
QString readLosses(const FTReadReport &report)
{
    if (report.isClean())
        return QString();
    QStringList parts;
    if (report.droppedComponents > 0)
        parts << QObject::tr("%n object(s) could not be read and were left out.", nullptr, report.droppedComponents);
    const QStringList messages = report.messages.mid(0, 5);
    parts += messages;
    if (report.messages.size() > messages.size())
        parts << QObject::tr("(%n more)", nullptr, int(report.messages.size() - messages.size()));
    return parts.join(QLatin1Char('\n'));
}

} // namespace

void CCDocumentController::setReadReportMessage(ReadReportMessage message)
{
    // A null function restores the built-in message, so the stored function is never empty and can
    // be called without a test. The other setters do the same.
    readReportMessage() = message ? std::move(message) : ReadReportMessage(&showReadReport);
}

void CCDocumentController::setCloseQuestion(CloseQuestion question)
{
    closeQuestion() = question ? std::move(question) : CloseQuestion(&askBeforeClosing);
}

CCDocumentController::CCDocumentController(QObject *parent) : KeyValueObject(parent)
{
    g_shared = this;
    KeyValueApplication::instance()->setDelegate(this);
    // The callback captures `this`, which is why the destructor has to remove the observer.
    NotificationCenter::defaultCenter()->addObserver(this, QStringLiteral("FTDefaultFontChangedNotify"), nullptr,
                                                     [this](const Notification &) { validateDocumentsDefaultFont(); });
}

void CCDocumentController::validateDocumentsDefaultFont()
{
    // A document whose window yields no text commands is passed over.
    for (CADocument *document : documents())
        if (CCTextCommands *text = CCTextCommands::of(dynamic_cast<CCMainWindowController *>(document->windowController())))
            text->updateDefaultFont();
}

CCDocumentController::~CCDocumentController()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
    if (g_shared == this)
        g_shared = nullptr;
    // The delegate is withdrawn only if it is still this object, so that a controller that took
    // over in the meantime stays in place.
    if (KeyValueApplication::instance()->delegate() == this)
        KeyValueApplication::instance()->setDelegate(nullptr);
}

CCDocumentController *CCDocumentController::sharedDocumentController()
{
    return g_shared;
}

void CCDocumentController::setAlert(Alert a)
{
    alert() = a ? std::move(a) : Alert(&showAlert);
}

void CCDocumentController::setQuestion(Question q)
{
    question() = q ? std::move(q) : Question(&askQuestion);
}

void CCDocumentController::setOpenChooser(Chooser c)
{
    chooser() = c ? std::move(c) : Chooser(&chooseDocumentToOpen);
}

QVariant CCDocumentController::valueForKey(const QString &key) const
{
    // Hands out the object controller itself, not the window controller it holds;
    // frontWindowController reads that content directly. The cast is needed because this method is
    // const while the key-value layer takes a plain pointer.
    if (key == QLatin1String("mainWCController"))
        return kv::fromObject(const_cast<KeyValueObjectController *>(&m_mainWCController));
    return KeyValueObject::valueForKey(key);
}

CCMainWindowController *CCDocumentController::frontWindowController() const
{
    // Null when the content is empty or of another type.
    return qobject_cast<CCMainWindowController *>(m_mainWCController.content());
}

QList<CADocument *> CCDocumentController::documents() const
{
    // Entries whose document is gone stay in m_documents as null pointers and are skipped here. A
    // document whose window has just closed is still listed until the event loop carries out its
    // deleteLater.
    QList<CADocument *> open;
    for (const QPointer<CADocument> &document : m_documents)
        if (document)
            open << document;
    return open;
}

CADocument *CCDocumentController::showDocument(CADocument *document)
{
    // The window, and the panels that come with the first, change the front window and its
    // content several times over: the menu bar is checked once, when they are up.
    std::optional<CCMainMenuBar::ValidationBatch> batch(std::in_place);
    document->makeWindowControllers();
    auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
    // Without a main window controller nothing could show or close the document, so it ends here.
    // Callers must not touch their pointer after a null result.
    if (!controller) {
        delete document;
        return nullptr;
    }
    m_documents << document;
    controller->window()->setMenuBar(CCMainMenuBar::shared()->menuBarForWindow(controller->window()));
    // As a child of the document, the saving object dies with it, and openRecoveredDocument can
    // find it through findChild.
    auto *saving = new CCDocumentSaving(document, controller->window());
    saving->setParent(document);
    saving->startAutosaving(CCEnvironment::autosavingDelay());
    // The signal comes from the document's own window controller, so the deletion waits for the
    // event loop instead of pulling the document away while the signal is still being handled.
    connect(controller, &CCMainWindowController::windowClosed, document, [document] { document->deleteLater(); });
    // An edited document asks before its window closes; a failed save keeps it open.
    QPointer<CADocument> guarded(document);
    // The guard may be called when the document or its saving object is already gone, so it holds
    // both through pointers that turn null. Its result says whether the window may close.
    QPointer<CCDocumentSaving> guardedSaving(saving);
    controller->setCloseGuard([guarded, guardedSaving, controller] {
        // A save still writing the file ends first: what it saves is not asked about.
        if (guardedSaving)
            guardedSaving->waitForSave();
        if (!guarded || !guarded->isDocumentEdited())
            return true;
        // Only the last extension is cut off: "Plan.v2.voskdoc" is asked about as "Plan.v2".
        const QString name = guarded->filePath().isEmpty() ? FTLocalizedString("Untitled", "cc")
                                                           : QFileInfo(guarded->filePath()).completeBaseName();
        switch (closeQuestion()(controller->window(), name)) {
        case 1:
            // The window closes only if the save succeeds; with no saving object left the answer
            // is also no.
            return guardedSaving && guardedSaving->save();
        case 2:
            return true;
        default:
            return false;
        }
    });
    // The controller is the connection's context, so the connection ends with it and the lambda
    // never reaches a deleted window controller.
    connect(document, &CCDocument::documentEditedChanged, controller,
            [controller, document] { controller->window()->setWindowModified(document->isDocumentEdited()); });
    controller->showWindow();
    // The batch ends before the signal, so listeners to documentOpened run after the menu bar has
    // been checked. On the early return above, leaving the scope ends it.
    batch.reset();
    Q_EMIT documentOpened(document);
    return document;
}

CADocument *CCDocumentController::openUntitledDocument()
{
    return showDocument(new CADocument());
}

CADocument *CCDocumentController::openDocumentWithContentsOfFile(const QString &path, QString *error)
{
    // A document already open comes to the front. Two paths that name no file (an untitled
    // document's and a link that leads nowhere) are not the same document.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (CADocument *open : documents())
        if (!canonical.isEmpty() && !open->filePath().isEmpty() && QFileInfo(open->filePath()).canonicalFilePath() == canonical) {
            if (auto *controller = dynamic_cast<CCMainWindowController *>(open->windowController()))
                controller->showWindow();
            return open;
        }
    auto *document = new CADocument();
    QString message;
    // A failed read is told once, through `error` if the caller gave it, else in an alert. The
    // document has no window yet and is deleted here.
    if (!document->readFromPath(path, &message)) {
        delete document;
        if (error)
            *error = message;
        else
            presentError(QApplication::activeWindow(), FTLocalizedString("The document could not be opened.", "cc"), message);
        return nullptr;
    }
    // The absolute path keeps the name the user opened, even when it is a link; the canonical form
    // serves just for comparing.
    document->setFilePath(QFileInfo(path).absoluteFilePath());
    // Whatever reading put on the undo stack is dropped, so the first undo cannot take back part
    // of the loading.
    document->undoManager()->removeAllActions();
    // showDocument has already deleted the document in this case.
    if (!showDocument(document))
        return nullptr;
    // What was left out is told now, not first at the next save.
    const QString losses = readLosses(document->readReport());
    // A caller that passed `error` gets no message about losses, and reads them from the
    // document's report if it wants them.
    if (!error && !losses.isEmpty())
        if (auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController()))
            readReportMessage()(controller->window(),
                                FTLocalizedString("Parts of the document “%@” could not be read.", "cc")
                                    .replace(QStringLiteral("%@"), QFileInfo(path).completeBaseName()),
                                losses);
    return document;
}

CADocument *CCDocumentController::openRecoveredDocument(const QString &copy)
{
    auto *document = new CADocument();
    QString message;
    if (!document->readFromPath(copy, &message)) {
        delete document;
        presentError(QApplication::activeWindow(), FTLocalizedString("The document could not be opened.", "cc"), message);
        return nullptr;
    }
    // Named as the file it stands for (untitled when it had none); saving writes there.
    const QString original = CCDocumentSaving::originalPathOfRecoveryCopy(copy);
    // An empty path keeps the document untitled, which is how the close question names it and how
    // the search for open documents knows to pass it over.
    document->setFilePath(original.isEmpty() ? QString() : QFileInfo(original).absoluteFilePath());
    document->undoManager()->removeAllActions();
    if (!showDocument(document))
        return nullptr;
    // This has to follow showDocument, which creates the saving object.
    if (CCDocumentSaving *saving = document->findChild<CCDocumentSaving *>())
        saving->adoptRecoveryCopy(copy);
    // Its changes are not in any file of the user's: it asks before it closes.
    document->updateChangeCount(1);
    // Sent by hand after the change count is raised, so that the handler connected in showDocument
    // marks the window as modified. Before showDocument there would be no one to hear it.
    Q_EMIT document->documentEditedChanged();
    if (auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController()))
        controller->updateWindowTitle();
    return document;
}

void CCDocumentController::openDocument()
{
    // An empty path means that nothing was chosen. No `error` is passed on, so a failed read shows
    // its alert.
    const QString path = chooser()(QApplication::activeWindow());
    if (!path.isEmpty())
        openDocumentWithContentsOfFile(path);
}

bool CCDocumentController::applicationShouldOpenUntitledFile()
{
    CCEnvironment *environment = CAEnvironment::sharedEnvironment();
    bool answer = false;
    // While the recovery question is up its event loop still runs, and a request for a blank
    // document arriving then is answered with no.
    if (!environment->noAssistantRunMode() && !environment->isAutoSavedDialogRunning()) {
        answer = true;
        // The assistant takes the place of the blank document once; a later request, with
        // m_assistantLaunched set, opens a blank one. The preference counts as on when it was
        // never stored. The flag is set before the call, so a request made while the assistant is
        // being shown does not start it again.
        if (m_showAssistant && !m_assistantLaunched
            && lumora::prefs::store().value(QStringLiteral("FTAssistantStart"), true).toBool()) {
            m_assistantLaunched = true;
            m_showAssistant();
            answer = false;
        }
    }
    // The welcome window is independent of the answer: it can appear beside the assistant, beside
    // a blank document, or when the answer is no.
    if (m_showWelcome && !m_welcomeLaunched && CCEnvironment::isNeedShowWellcomeWindow()) {
        m_welcomeLaunched = true;
        m_showWelcome();
    }
    return answer;
}

QStringList CCDocumentController::recoveredDocuments()
{
    QStringList found;
    const QDir root(CCDocumentSaving::recoveryFolder());
    const auto copiesIn = [&found](const QDir &folder) {
        // A copy may be a folder package or a single file, so both kinds are listed, in order of
        // name.
        for (const QFileInfo &entry : folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
            if (entry.suffix() == QLatin1String("voskdoc"))
                found << entry.absoluteFilePath();
    };
    // Copies of earlier releases lie in the folder itself; each process keeps its own in a
    // folder named by its tag, and only those whose process has ended are left behind.
    copiesIn(root);
    // A folder ending in ".voskdoc" is itself a copy, already listed above, and not the folder of
    // a process.
    for (const QString &owner : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (!owner.endsWith(QLatin1String(".voskdoc")) && !ProcessTag::isAlive(owner))
            copiesIn(QDir(root.filePath(owner)));
    return found;
}

bool CCDocumentController::showAutosavedAlertSheet()
{
    CCEnvironment *environment = CAEnvironment::sharedEnvironment();
    // Cleared before the question is shown, so a second call, even one made meanwhile, goes
    // straight to the environment's answer.
    if (m_showAutoSaveAlert) {
        m_showAutoSaveAlert = false;
        environment->setIsAutoSavedDialogRunning(true);
        const bool open = question()(
            nullptr, FTLocalizedString("Open AutoSave files?", "cc"),
            FTLocalizedString("The application seems to have been terminated abnormally during the last session. Would "
                              "you like to open the automatically saved copies of the documents you were working on?",
                              "cc"),
            FTLocalizedString("Open Files", "cc"), FTLocalizedString("New Blank", "cc"));
        // A refusal is stored in the environment and thus holds for later calls. Acceptance leaves
        // the setting as it was.
        if (!open)
            environment->setLoadAutoSavedFiles(false);
        environment->setIsAutoSavedDialogRunning(false);
    }
    return environment->loadAutoSavedFiles();
}

void CCDocumentController::applicationDidFinishLaunching(const QStringList &files, bool previousLaunchCrashed)
{
    if (previousLaunchCrashed) {
        // The markers are listed before recovery starts, and just these are forgotten at the end;
        // one that appears in between is kept.
        const QStringList crashes = CCApplication::crashedMarkers();
        const QStringList recovered = recoveredDocuments();
        // The list is tested first, so the question is not asked when there is nothing to open.
        if (!recovered.isEmpty() && showAutosavedAlertSheet())
            for (const QString &path : recovered)
                openRecoveredDocument(path);
        // Offered once: the next launch is no crash (declined copies wait for a later one).
        CCApplication::forgetCrashes(crashes);
    }
    for (const QString &file : files)
        openDocumentWithContentsOfFile(file);
    // The test looks at the documents actually open, not at `files`: if none of the given files
    // could be read, the launch still goes on to the untitled decision.
    if (documents().isEmpty() && applicationShouldOpenUntitledFile())
        openUntitledDocument();
}

void CCDocumentController::presentError(QWidget *window, const QString &title, const QString &text, bool userCancelled)
{
    QApplication::beep();
    if (userCancelled)
        return;
    alert()(window, title, text);
}

QList<CCDocumentController::SmartShape> CCDocumentController::smartShapes(const QString &folder)
{
    QList<SmartShape> shapes;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return shapes;
    // The picture types the program reads, then PDF (through the picture layer's renderer).
    QSet<QString> accepted;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        accepted.insert(QString::fromLatin1(format).toLower());
    accepted.insert(QStringLiteral("pdf"));
    // Removed after the supported formats have been added, so these stay out even where an image
    // plugin offers them.
    for (const char *refused : {"eps", "ps", "hpi"})
        accepted.remove(QString::fromLatin1(refused));
    QStringList paths;
    QDirIterator it(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // The comparison is by character code, so "B.png" comes before "a.png".
    paths.sort();
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        // The extension decides, in either case of letters, and the content is not opened:
        // "arrow.left.PNG" is accepted and named "arrow.left".
        if (accepted.contains(info.suffix().toLower()))
            shapes.push_back({info.completeBaseName(), path});
    }
    return shapes;
}
