#include "document/ui/CCDocumentSaving.h"

#include "document/CCDocumentExport.h"
#include "document/ui/CCDocumentFileDialog.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"
#include "platform/OneThreadPool.h"
#include "platform/ProcessTag.h"
#include "platform/SafeFile.h"

#include "foundation/FTDocumentPackage.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const char kExtension[] = "voskdoc";
const char kOriginalSuffix[] = ".original";

// The program's own save panel.
QString chooseInSavePanel(QWidget *parent, const QString &title, const QString &folder)
{
    return CCDocumentFileDialog::chooseDocument(parent, title, folder, CCDocumentFileDialog::Mode::Save);
}

CCDocumentSaving::FileChooser &fileChooser()
{
    static CCDocumentSaving::FileChooser chooser = &chooseInSavePanel;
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

CCDocumentSaving::PackageWriter &packageWriter()
{
    static CCDocumentSaving::PackageWriter write = &FTDocumentPackage::save;
    return write;
}

// Saves and autosaves write their packages one after another, on a thread of their own.
QThreadPool *packageWriters()
{
    static QPointer<QThreadPool> pool;
    return oneThreadPool(pool);
}

std::vector<CCDocumentSaving *> &savers()
{
    static std::vector<CCDocumentSaving *> list;
    return list;
}

// Says that a document is being saved, over its window. The save cannot be left half done:
// Escape and closing do not take the sheet away; it goes when the file is written.
class SavingSheet : public QDialog
{
public:
    SavingSheet(QWidget *window, const QString &name) : QDialog(window, Qt::Sheet)
    {
        setObjectName(QStringLiteral("SavingSheet"));
        setWindowTitle(FTLocalizedString("Save", "vosk"));
        setWindowModality(Qt::WindowModal);
        setMinimumWidth(360);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QObject::tr("Saving \u201c%1\u201d\u2026").arg(name), this));
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        layout->addWidget(bar);
    }

    void reject() override {}
};

// A sheet shows when a save takes longer than this.
constexpr int kSavingSheetDelayMs = 300;

} // namespace

void CCDocumentSaving::setFileChooser(FileChooser chooser)
{
    fileChooser() = chooser ? std::move(chooser) : FileChooser(&chooseInSavePanel);
}
void CCDocumentSaving::setQuestion(Question ask) { question() = std::move(ask); }
void CCDocumentSaving::setAlert(Alert show) { alert() = std::move(show); }
void CCDocumentSaving::setPackageWriter(PackageWriter writer)
{
    packageWriter() = writer ? std::move(writer) : PackageWriter(&FTDocumentPackage::save);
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
    waitForSave();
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
    // One save at a time (a save asked while another writes waits for it).
    waitForSave();
    auto writing = std::make_shared<Writing>();
    QString error;
    if (!m_document->beginSave(path, operation, &writing->save, &error)) {
        alert()(m_window, QObject::tr("The document could not be saved"), error);
        return false;
    }
    QPointer<CCDocumentSaving> self(this);
    if (!write(writing))
        return false;
    if (!self)
        return writing->ok;
    if (!writing->ok) {
        alert()(m_window, QObject::tr("The document could not be saved"), writing->error);
        return false;
    }
    if (operation != CCDocument::SaveOperation::SaveTo)
        removeRecoveryCopy();
    // Saved; what the save could not tidy (a stale copy of an earlier save) is worth a word.
    if (!m_document->fileNotes().isEmpty())
        alert()(m_window, QObject::tr("The document was saved"), m_document->fileNotes().join(QLatin1Char('\n')));
    return true;
}

bool CCDocumentSaving::write(const std::shared_ptr<Writing> &writing)
{
    // The package's data goes with the writer (shared, never changed in place); the save keeps
    // only what it records afterwards.
    auto task = std::make_shared<std::packaged_task<SafeFile::Result()>>(
        [write = packageWriter(), path = writing->save.path, root = std::move(writing->save.root),
         entries = std::move(writing->save.entries)] { return write(path, root, entries); });
    writing->save.root.clear();
    writing->save.entries.clear();
    writing->written = task->get_future();
    m_saving = writing;
    QEventLoop loop;
    writing->loop = &loop;
    QThreadPool *pool = packageWriters();
    // The pool lives on this thread: it carries the news that the package is on disk.
    pool->start([task, pool, writing] {
        (*task)();
        QMetaObject::invokeMethod(
            pool,
            [writing] {
                if (writing->loop)
                    writing->loop->quit();
            },
            Qt::QueuedConnection);
    });
    // The window goes on drawing, its timers and other programs' calls with it; what the user
    // types or clicks meanwhile waits until the file is written.
    QPointer<QDialog> sheet;
    QTimer later;
    later.setSingleShot(true);
    connect(&later, &QTimer::timeout, this, [this, &sheet, writing] {
        if (!m_window || writing->ended)
            return;
        sheet = new SavingSheet(m_window->window(), QFileInfo(writing->save.path).completeBaseName());
        sheet->show();
    });
    later.start(kSavingSheetDelayMs);
    QPointer<CCDocumentSaving> self(this);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    later.stop();
    delete sheet;
    // Closed meanwhile: the close waited for the save and ended it.
    if (!self)
        return writing->ended;
    endSave(*writing);
    if (m_saving == writing)
        m_saving.reset();
    return true;
}

void CCDocumentSaving::endSave(Writing &writing)
{
    if (writing.ended)
        return;
    const SafeFile::Result saved = writing.written.get();
    writing.ended = true;
    writing.ok = m_document && m_document->endSave(writing.save, saved, &writing.error);
    if (writing.loop)
        writing.loop->quit();
}

void CCDocumentSaving::waitForSave()
{
    if (m_saving)
        endSave(*m_saving);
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
        // A save still writing ends first; a copy still being written holds the document as it
        // was some moments ago.
        saver->waitForSave();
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
    // One copy at a time, and none while the document is being saved: the next tick writes the
    // document as it is then.
    if (isWritingCopy() || isSaving())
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
    auto write = std::make_shared<std::packaged_task<bool()>>([write = packageWriter(), path, root, entries, original] {
        return write(path, root, entries).ok() && SafeFile::writeFile(path + QLatin1String(kOriginalSuffix), original).ok();
    });
    m_writing = write->get_future();
    QThreadPool *pool = packageWriters();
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
