#pragma once

#include "platform/KeyValueObject.h"
#include "platform/KeyValueObjectController.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class CADocument;
class CCMainWindowController;
class QMainWindow;

// The application's delegate and document controller: it opens documents (untitled, from
// files, recovered after a crash), decides what opens at launch, shows the errors that reach
// the user, and holds the controller of the front document window under "mainWCController",
// the root of every key path that menus and panels bind to.
class CCDocumentController : public KeyValueObject
{
    Q_OBJECT
public:
    explicit CCDocumentController(QObject *parent = nullptr);
    ~CCDocumentController() override;

    static CCDocumentController *sharedDocumentController();

    KeyValueObjectController *mainWCController() { return &m_mainWCController; }
    CCMainWindowController *frontWindowController() const;
    QVariant valueForKey(const QString &key) const override;

    // Launch: the recovery question after a crash, the files of the command line (each
    // that fails shows its error and the others still open), then the untitled decision.
    void applicationDidFinishLaunching(const QStringList &files, bool previousLaunchCrashed);

    // Opens a document window; null (and the error shown) when the file does not read. What a
    // damaged file left out is shown once, in a message on the new window. With `error` given
    // (a script's call) nothing is shown: a failure is told through it.
    CADocument *openDocumentWithContentsOfFile(const QString &path, QString *error = nullptr);
    // Opens an autosaved copy as the document it stands for: edited, named as its own file (or
    // untitled), the copy taken over so that it goes once the document is saved or closed.
    CADocument *openRecoveredDocument(const QString &copy);
    CADocument *openUntitledDocument();
    // Opens the window of a document made elsewhere (the new-project assistant's).
    CADocument *addDocument(CADocument *document) { return showDocument(document); }
    // Asks for a document to open.
    void openDocument();
    // Every open document's default text takes the preferences' default font; runs whenever
    // that preference changes.
    void validateDocumentsDefaultFont();

    // Whether a launch or reactivation without windows opens a blank document.
    bool applicationShouldOpenUntitledFile();
    bool isAssistantLaunched() const { return m_assistantLaunched; }
    void setAssistantLaunched(bool launched) { m_assistantLaunched = launched; }
    // What an untitled request may show instead of a blank document, when the program has it:
    // the new-project assistant (while "FTAssistantStart" allows) and, once per run while
    // "FTNeedShowWellcomeWindow" allows, the welcome window.
    void setAssistantShower(std::function<void()> show) { m_showAssistant = std::move(show); }
    void setWelcomeShower(std::function<void()> show) { m_showWelcome = std::move(show); }

    // The smart shapes offered by the Insert menu: every picture below the basic-shapes folder,
    // sub-folders included, sorted by path (a folder listing has no order of its own here);
    // PostScript and EPS files are left out. Empty when the folder is missing.
    struct SmartShape
    {
        QString name; // the file name without folder and extension
        QString path;
    };
    static QList<SmartShape> smartShapes(const QString &folder);

    // The recovery question: asked once per run; answers whether recovered copies open.
    bool showAutosavedAlertSheet();
    // The copies waiting in the recovery folder whose process no longer runs (another running
    // instance's copies are its own).
    static QStringList recoveredDocuments();

    // What a damaged document left out, shown in a window-modal message (tests answer it; null:
    // the program's own message).
    using ReadReportMessage = std::function<void(QWidget *window, const QString &title, const QString &text)>;
    static void setReadReportMessage(ReadReportMessage message);

    // Shows an error unless it is a cancel by the user (with a beep either way).
    void presentError(QWidget *window, const QString &title, const QString &text, bool userCancelled = false);

    // Replaceable dialogs (tests answer them; null: the program's own dialog again).
    using Alert = std::function<void(QWidget *, const QString &, const QString &)>;
    using Question = std::function<bool(QWidget *, const QString &, const QString &, const QString &, const QString &)>;
    using Chooser = std::function<QString(QWidget *)>;
    static void setAlert(Alert alert);
    static void setQuestion(Question question);
    static void setOpenChooser(Chooser chooser);
    // Before closing an edited document: 0 cancel, 1 save, 2 close without saving (null: the
    // program's own message box).
    using CloseQuestion = std::function<int(QWidget *, const QString &documentName)>;
    static void setCloseQuestion(CloseQuestion question);

    QList<CADocument *> documents() const;

Q_SIGNALS:
    void documentOpened(CADocument *document);

private:
    CADocument *showDocument(CADocument *document);

    KeyValueObjectController m_mainWCController;
    QList<QPointer<CADocument>> m_documents;
    bool m_assistantLaunched = false;
    bool m_welcomeLaunched = false;
    std::function<void()> m_showAssistant, m_showWelcome;
    bool m_showAutoSaveAlert = true;
};
