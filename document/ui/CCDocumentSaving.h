#pragma once

#include "document/CCDocument.h"
#include "platform/SafeFile.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <future>
#include <memory>

class QWidget;

// The document's save commands with their dialogs and alerts: Save, Save As and Save a Copy
// through the file dialog, the question before a save would make the losses of a damaged file
// permanent, a message for every failure, Revert, and autosave into a recovery folder.
//
// The dialogs are reached through replaceable functions, so tests answer them.
class CCDocumentSaving : public QObject
{
    Q_OBJECT
public:
    explicit CCDocumentSaving(CCDocument *document, QWidget *window = nullptr);
    // The recovery copy goes when the document closes normally.
    ~CCDocumentSaving() override;

    // Asks for a file to save to (empty: cancelled). Arguments: title, start folder.
    using FileChooser = std::function<QString(QWidget *, const QString &, const QString &)>;
    // Asks a yes/no question (true: yes). Arguments: title, text.
    using Question = std::function<bool(QWidget *, const QString &, const QString &)>;
    // Shows a failure. Arguments: title, text.
    using Alert = std::function<void(QWidget *, const QString &, const QString &)>;
    // An empty chooser puts back the program's own save panel.
    static void setFileChooser(FileChooser chooser);
    static void setQuestion(Question question);
    static void setAlert(Alert alert);
    // Writes a package on the writer's thread, the user's file of a save or an autosave's copy
    // (FTDocumentPackage::save; tests watch it). Arguments: the package's path, the root
    // dictionary, the package files.
    using PackageWriter =
        std::function<SafeFile::Result(const QString &, const QVariantMap &, const QList<CDDPackageEntry> &)>;
    static void setPackageWriter(PackageWriter writer);

    // The commands; false when cancelled or failed (the failure was shown). A save takes the
    // document's contents on the window's thread and writes them on the writer's thread: the
    // window goes on drawing and answering meanwhile, its input waiting, and a sheet says
    // "Saving…" when the disk takes more than a moment. The command returns once the file is
    // written.
    bool save();
    bool saveAs();
    bool saveACopy();
    // Save As in template mode (1) or collage mode (2); the mode holds while the save runs.
    bool saveAsTemplate();
    bool revert();
    // Revert is offered only for a saved document with unsaved changes.
    bool canRevert() const { return m_document && m_document->canRevert(); }

    // Autosave: every "FTAutosavingDelay" seconds an edited document is copied into the
    // recovery folder, never over the user's file; the copy goes when the document is saved or
    // closed. 0 turns it off. Every document starts with the preference's delay;
    // setAutosavingDelayForAll restarts them all (the preference's handler calls it).
    void startAutosaving(double seconds);
    bool isAutosaving() const { return m_autosave.isActive(); }
    static void setAutosavingDelayForAll(double seconds);
    // Takes the document's contents and writes the copy on the copy writer's thread, so that
    // the window never waits for the disk (a document of large photographs takes seconds).
    // False when nothing was started: the document is not edited, or a copy is being written.
    bool autosaveNow();
    // Whether a save is writing the user's file; waitForSave() waits until it is written (or
    // failed) and the document knows it. Closing the document waits so, never asking to save
    // what is being saved.
    bool isSaving() const { return m_saving && !m_saving->ended; }
    void waitForSave();
    // Whether a copy is being written; waitForCopy() waits until it is on disk (or failed) and
    // answers whether it was written.
    bool isWritingCopy() const { return m_writing.valid(); }
    bool waitForCopy();
    // Copies every edited document now (a program asked to end by a signal keeps its work so).
    // Answers whether this process leaves copies for a later launch to recover.
    static bool autosaveAll();
    QString recoveryPath() const;
    // Every process autosaves into a folder of its own below the recovery folder, named by its
    // process tag (platform/ProcessTag.h), so that one instance never takes another's copies
    // for leftovers of a crash.
    static QString recoveryFolder();
    static QString sessionRecoveryFolder();
    // Beside each copy a small file names the document's own file ("<copy>.original", empty for
    // an untitled document).
    static QString originalPathOfRecoveryCopy(const QString &copy);
    // Takes over a recovered copy (moved into this process's folder): autosaves go on into it,
    // and it goes when the document is saved or closed. False when it cannot be moved.
    bool adoptRecoveryCopy(const QString &copy);

private:
    // A save on the writer's thread.
    struct Writing
    {
        CCDocument::PendingSave save;
        std::future<SafeFile::Result> written;
        QPointer<QEventLoop> loop;
        bool ended = false;
        bool ok = false;
        QString error;
    };

    bool saveTo(const QString &path, CCDocument::SaveOperation operation);
    // Writes the package of `writing` on the writer's thread, the window going on, and ends the
    // save; false when `writing` failed, or this object went meanwhile.
    bool write(const std::shared_ptr<Writing> &writing);
    // Waits for the package of `writing` and tells the document what the save answered (once).
    void endSave(Writing &writing);
    // The start folder: `startFolder` when given, else the one `settingsKey` remembers, else the
    // documents folder, else the home folder (the first that exists).
    QString chooseFile(const QString &title, const QString &settingsKey, const QString &startFolder = QString());
    void removeRecoveryCopy();
    void copyWritten();

    QPointer<CCDocument> m_document;
    QPointer<QWidget> m_window;
    QTimer m_autosave;
    QString m_recoveryPath;
    std::future<bool> m_writing;
    std::shared_ptr<Writing> m_saving;
};
