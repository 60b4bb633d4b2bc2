#include "document/ui/CCDocumentSaving.h"

#include "document/CCDocumentExport.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace {

const char kExtension[] = "voskdoc";

CCDocumentSaving::FileChooser &fileChooser()
{
    static CCDocumentSaving::FileChooser chooser = [](QWidget *parent, const QString &title, const QString &folder) {
        QFileDialog dialog(parent, title, folder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QLatin1String(kExtension));
        dialog.setNameFilter(QObject::tr("Lumora documents (*.%1)").arg(QLatin1String(kExtension)));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                        : QString();
    };
    return chooser;
}

CCDocumentSaving::Question &question()
{
    static CCDocumentSaving::Question ask = [](QWidget *parent, const QString &title, const QString &text) {
        return QMessageBox::question(parent, title, text, QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel)
            == QMessageBox::Save;
    };
    return ask;
}

CCDocumentSaving::Alert &alert()
{
    static CCDocumentSaving::Alert show = [](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox::warning(parent, title, text);
    };
    return show;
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
    removeRecoveryCopy();
}

void CCDocumentSaving::setAutosavingDelayForAll(double seconds)
{
    for (CCDocumentSaving *saver : savers())
        saver->startAutosaving(seconds);
}

void CCDocumentSaving::removeRecoveryCopy()
{
    if (!m_recoveryName.isEmpty())
        QDir(recoveryPath()).removeRecursively();
}

QString CCDocumentSaving::chooseFile(const QString &title, const QString &settingsKey)
{
    QString folder = QSettings().value(settingsKey).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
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
    return saveAs();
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

QString CCDocumentSaving::recoveryFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Recovery"));
}

QString CCDocumentSaving::recoveryPath() const
{
    if (m_recoveryName.isEmpty()) {
        const QString base = m_document && !m_document->filePath().isEmpty()
            ? QFileInfo(m_document->filePath()).completeBaseName() : QStringLiteral("Untitled");
        const_cast<CCDocumentSaving *>(this)->m_recoveryName =
            QStringLiteral("%1-%2.%3").arg(base, QUuid::createUuid().toString(QUuid::Id128).left(8), QLatin1String(kExtension));
    }
    return QDir(recoveryFolder()).filePath(m_recoveryName);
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
    if (!QDir().mkpath(recoveryFolder()))
        return false;
    // A copy in the recovery folder; the user's own file is written only by a save.
    return m_document->writeToPath(recoveryPath(), CCDocument::SaveOperation::Autosave);
}
