#include "document/ui/CCDocumentSaving.h"

#include "document/CCDocumentExport.h"
#include "document/ui/CCDocumentFileDialog.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "platform/ProcessTag.h"
#include "platform/SafeFile.h"

#include "foundation/FTDocumentPackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const char kExtension[] = "voskdoc";
const char kOriginalSuffix[] = ".original";

CCDocumentSaving::FileChooser &fileChooser()
{
    static CCDocumentSaving::FileChooser chooser = [](QWidget *parent, const QString &title, const QString &folder) {
        return CCDocumentFileDialog::chooseDocument(parent, title, folder, CCDocumentFileDialog::Mode::Save);
    };
    return chooser;
}

CCDocumentSaving::Question &question()
{
    static CCDocumentSaving::Question ask = [](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(), text,
                        QMessageBox::Save | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Cancel);
        Q_UNUSED(title);
        return box.exec() == QMessageBox::Save;
    };
    return ask;
}

CCDocumentSaving::Alert &alert()
{
    // The message is the box's text (a window title is cut short); the title names the program.
    static CCDocumentSaving::Alert show = [](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), title, QMessageBox::Ok, parent);
        box.setInformativeText(text);
        box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        box.exec();
    };
    return show;
}

CCDocumentSaving::CopyWriter &copyWriter()
{
    static CCDocumentSaving::CopyWriter write = &FTDocumentPackage::save;
    return write;
}

// Autosaves write their copies one after another, on a thread of their own.
QThreadPool *copyWriters()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
    }
    return pool;
}

std::vector<CCDocumentSaving *> &savers()
{
    static std::vector<CCDocumentSaving *> list;
    return list;
}

} // namespace

void CCDocumentSaving::setFileChooser(FileChooser chooser) { fileChooser() = std::move(chooser); }
void CCDocumentSaving::setQuestion(Question ask) { question() = std::move(ask); }
void CCDocumentSaving::setAlert(Alert show) { alert() = std::move(show); }
void CCDocumentSaving::setCopyWriter(CopyWriter writer)
{
    copyWriter() = writer ? std::move(writer) : CopyWriter(&FTDocumentPackage::save);
}

CCDocumentSaving::CCDocumentSaving(CCDocument *document, QWidget *window)
    : QObject(document), m_document(document), m_window(window)
{
    connect(&m_autosave, &QTimer::timeout, this, [this] { autosaveNow(); });
    savers().push_back(this);
    startAutosaving(CCEnvironment::autosavingDelay());
}

CCDocumentSaving::~CCDocumentSaving()
{
    savers().erase(std::remove(savers().begin(), savers().end(), this), savers().end());
    waitForCopy();
    removeRecoveryCopy();
}

void CCDocumentSaving::setAutosavingDelayForAll(double seconds)
{
    for (CCDocumentSaving *saver : savers())
        saver->startAutosaving(seconds);
}

void CCDocumentSaving::removeRecoveryCopy()
{
    if (m_recoveryPath.isEmpty())
        return;
    QDir(m_recoveryPath).removeRecursively();
    QFile::remove(m_recoveryPath + QLatin1String(kOriginalSuffix));
    // The process's folder goes with its last copy.
    QDir().rmdir(QFileInfo(m_recoveryPath).absolutePath());
}

QString CCDocumentSaving::chooseFile(const QString &title, const QString &settingsKey, const QString &startFolder)
{
    QString folder = startFolder.isEmpty() ? QSettings().value(settingsKey).toString() : startFolder;
    // A folder that is not there would be offered as the file's name.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return fileChooser()(m_window, title, folder);
}

bool CCDocumentSaving::saveTo(const QString &path, CCDocument::SaveOperation operation)
{
    if (!m_document || path.isEmpty())
        return false;
    if (operation != CCDocument::SaveOperation::SaveTo && m_document->needsLossConfirmation(path)) {
        const FTReadReport &report = m_document->readReport();
        const QString name = QFileInfo(path).fileName();
        const QString text =
            report.droppedComponents > 0
                ? QObject::tr("Parts of \"%1\" could not be read when it was opened (%n object(s) left out). Saving "
                              "over it removes them from the file for good. Save anyway?",
                              nullptr, report.droppedComponents)
                      .arg(name)
                : QObject::tr("Parts of \"%1\" could not be read when it was opened: %2 Saving over it removes them "
                              "from the file for good. Save anyway?")
                      .arg(name, report.messages.mid(0, 3).join(QLatin1Char(' ')));
        if (!question()(m_window, FTLocalizedString("Save", "vosk"), text))
            return false;
        m_document->acceptReadLosses();
    }
    QString error;
    if (!m_document->writeToPath(path, operation, &error)) {
        alert()(m_window, QObject::tr("The document could not be saved"), error);
        return false;
    }
    if (operation != CCDocument::SaveOperation::SaveTo)
        removeRecoveryCopy();
    // Saved; what the save could not tidy (a stale copy of an earlier save) is worth a word.
    if (!m_document->fileNotes().isEmpty())
        alert()(m_window, QObject::tr("The document was saved"), m_document->fileNotes().join(QLatin1Char('\n')));
    return true;
}

bool CCDocumentSaving::save()
{
    if (!m_document)
        return false;
    if (m_document->filePath().isEmpty())
        return saveAs();
    return saveTo(m_document->filePath(), CCDocument::SaveOperation::Save);
}

bool CCDocumentSaving::saveAs()
{
    if (!m_document)
        return false;
    m_document->setExport(false);
    return saveTo(chooseFile(FTLocalizedString("Save As", "vosk"), QStringLiteral("FTLastSaveDirectory")),
                  CCDocument::SaveOperation::SaveAs);
}

bool CCDocumentSaving::saveACopy()
{
    if (!m_document)
        return false;
    m_document->setExport(true);
    return saveTo(chooseFile(FTLocalizedString("Save a Copy", "vosk"), QStringLiteral("FTLastExportDirectory")),
                  CCDocument::SaveOperation::SaveTo);
}

bool CCDocumentSaving::saveAsTemplate()
{
    if (!m_document)
        return false;
    CCDocumentSaveModeScope mode(m_document, 1);
    m_document->setExport(false);
    // Templates are offered in the user's templates folder ("My Templates"), made when missing.
    const QString templates = CCEnvironment::userTemplatesPath();
    if (!templates.isEmpty())
        QDir().mkpath(templates);
    return saveTo(chooseFile(FTLocalizedString("Save As", "vosk"), QStringLiteral("FTLastSaveDirectory"), templates),
                  CCDocument::SaveOperation::SaveAs);
}

bool CCDocumentSaving::revert()
{
    if (!canRevert())
        return false;
    QString error;
    if (!m_document->revertToSaved(&error)) {
        alert()(m_window, QObject::tr("The document could not be reverted"), error);
        return false;
    }
    return true;
}

bool CCDocumentSaving::autosaveAll()
{
    for (CCDocumentSaving *saver : savers()) {
        // A copy still being written holds the document as it was some moments ago.
        saver->waitForCopy();
        if (saver->autosaveNow())
            saver->waitForCopy();
    }
    return !QDir(sessionRecoveryFolder()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString CCDocumentSaving::recoveryFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Recovery"));
}

QString CCDocumentSaving::sessionRecoveryFolder()
{
    return QDir(recoveryFolder()).filePath(ProcessTag::current());
}

QString CCDocumentSaving::recoveryPath() const
{
    if (m_recoveryPath.isEmpty()) {
        const QString base = m_document && !m_document->filePath().isEmpty()
            ? QFileInfo(m_document->filePath()).completeBaseName() : QStringLiteral("Untitled");
        const_cast<CCDocumentSaving *>(this)->m_recoveryPath = QDir(sessionRecoveryFolder()).filePath(
            QStringLiteral("%1-%2.%3").arg(base, QUuid::createUuid().toString(QUuid::Id128).left(8), QLatin1String(kExtension)));
    }
    return m_recoveryPath;
}

QString CCDocumentSaving::originalPathOfRecoveryCopy(const QString &copy)
{
    QByteArray data;
    if (!SafeFile::readRegularFile(copy + QLatin1String(kOriginalSuffix), &data, 64 * 1024))
        return QString();
    return QString::fromUtf8(data).trimmed();
}

bool CCDocumentSaving::adoptRecoveryCopy(const QString &copy)
{
    waitForCopy();
    const QFileInfo info(copy);
    if (!info.exists())
        return false;
    if (!QDir().mkpath(sessionRecoveryFolder()))
        return false;
    const QString target = QDir(sessionRecoveryFolder()).filePath(info.fileName());
    if (info.absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        if (QFileInfo::exists(target) || !QDir().rename(info.absoluteFilePath(), target))
            return false;
        QFile::remove(target + QLatin1String(kOriginalSuffix));
        QFile::rename(info.absoluteFilePath() + QLatin1String(kOriginalSuffix), target + QLatin1String(kOriginalSuffix));
        // The folder of the process that left the copy goes with its last copy.
        QDir().rmdir(info.absolutePath());
    }
    removeRecoveryCopy();
    m_recoveryPath = target;
    return true;
}

void CCDocumentSaving::startAutosaving(double seconds)
{
    if (seconds > 0)
        m_autosave.start(int(seconds * 1000));
    else
        m_autosave.stop();
}

bool CCDocumentSaving::autosaveNow()
{
    if (!m_document || !m_document->isDocumentEdited())
        return false;
    // A PDF export draws the model on its own thread: the copy waits until it has finished.
    if (CCDocumentExportServices::isExportRunning()) {
        QTimer::singleShot(1000, this, [this] { autosaveNow(); });
        return false;
    }
    // One copy at a time: the next tick writes the document as it is then.
    if (isWritingCopy())
        return false;
    if (!QDir().mkpath(sessionRecoveryFolder()))
        return false;
    QVariantMap root;
    QList<CDDPackageEntry> entries;
    QString error;
    if (!m_document->writeRootDictionary(&root, &entries, &error))
        return false;
    // A copy in the recovery folder; the user's own file is written only by a save. Beside it,
    // which file the copy stands for, so that a recovery opens it under its own name.
    const QString path = recoveryPath();
    const QByteArray original = m_document->filePath().toUtf8();
    auto write = std::make_shared<std::packaged_task<bool()>>([write = copyWriter(), path, root, entries, original] {
        return write(path, root, entries).ok() && SafeFile::writeFile(path + QLatin1String(kOriginalSuffix), original).ok();
    });
    m_writing = write->get_future();
    QThreadPool *pool = copyWriters();
    QPointer<CCDocumentSaving> self(this);
    // The pool lives on this thread: it carries the news that the copy is on disk.
    pool->start([write, pool, self] {
        (*write)();
        QMetaObject::invokeMethod(
            pool,
            [self] {
                if (self)
                    self->copyWritten();
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool CCDocumentSaving::waitForCopy()
{
    if (!m_writing.valid())
        return false;
    const bool written = m_writing.get();
    // Saved, reverted or closed while the copy was written: it stands for nothing.
    if (!m_document || !m_document->isDocumentEdited())
        removeRecoveryCopy();
    return written;
}

void CCDocumentSaving::copyWritten()
{
    waitForCopy();
}
