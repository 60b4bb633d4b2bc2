/*
 * Runs the open and save dialog for documents that are really folders, so that a package behaves
 * like one file. A choice arrives either through the directoryEntered handler, when the user goes
 * into a package, or through accept(), for Return, a button or a typed name. Both hand packages to
 * choosePackage(), which in Save mode first puts the replace question shared by all dialogs and
 * then records the path that chooseDocument() returns.
 */
#include "document/ui/CCDocumentFileDialog.h"

#include "foundation/FTBundle.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

const QString kSuffix = QStringLiteral("voskdoc");

CCDocumentFileDialog::ReplaceQuestion &replaceQuestion()
{
    static CCDocumentFileDialog::ReplaceQuestion ask = [](QWidget *dialog, const QString &path) {
        QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                        FTLocalizedString("“%@” already exists. Do you want to replace it?", "cc")
                            .replace(QStringLiteral("%@"), QFileInfo(path).fileName()),
                        QMessageBox::Cancel, dialog);
        box.setInformativeText(FTLocalizedString("Replacing it will overwrite its current contents.", "cc"));
        QPushButton *replace = box.addButton(FTLocalizedString("Replace", "cc"), QMessageBox::DestructiveRole);
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        // Escape or closing the box counts as Cancel, so only a click on Replace gives true.
        return box.clickedButton() == replace;
    };
    return ask;
}

} // namespace

QIcon CCDocumentFileDialog::IconProvider::icon(const QFileInfo &info) const
{
    if (CCDocumentFileDialog::isDocumentPackage(info.absoluteFilePath()))
        return QFileIconProvider::icon(QAbstractFileIconProvider::File);
    return QFileIconProvider::icon(info);
}

QString CCDocumentFileDialog::IconProvider::type(const QFileInfo &info) const
{
    if (CCDocumentFileDialog::isDocumentPackage(info.absoluteFilePath()))
        return FTLocalizedString("Lumora Document", "cc");
    return QFileIconProvider::type(info);
}

CCDocumentFileDialog::CCDocumentFileDialog(QWidget *parent, const QString &title, const QString &folder, Mode mode)
    : QFileDialog(parent, title, folder), m_mode(mode)
{
    // Set before the other properties, since a native dialog would not use the icon provider given
    // below.
    setOption(QFileDialog::DontUseNativeDialog);
    setIconProvider(&m_icons);
    setNameFilter(FTLocalizedString("Lumora documents (*.voskdoc)", "cc"));
    if (mode == Mode::Save) {
        setAcceptMode(QFileDialog::AcceptSave);
        setDefaultSuffix(kSuffix);
        // Replacing a package is asked here, where the dialog knows it is a document.
        setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::ExistingFile);
    }
    // A double click on a package would go inside it: it chooses the document instead.
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString &entered) {
        // While setDirectory() below runs, m_choosing makes a nested signal return at once.
        if (m_choosing || !isDocumentPackage(entered))
            return;
        m_choosing = true;
        // Entering /a/Card.voskdoc puts the dialog back in /a, so a declined replacement leaves
        // the user beside the package, not inside it.
        setDirectory(QFileInfo(entered).absolutePath());
        m_choosing = false;
        if (choosePackage(entered))
            done(QDialog::Accepted);
    });
}

bool CCDocumentFileDialog::isDocumentPackage(const QString &path)
{
    const QFileInfo info(path);
    // A folder "Card.VOSKDOC" counts, a plain file "Card.voskdoc" does not.
    return info.isDir() && info.suffix().compare(kSuffix, Qt::CaseInsensitive) == 0;
}

void CCDocumentFileDialog::setReplaceQuestion(ReplaceQuestion question)
{
    // Applies to every dialog of the process; the function must not be empty, as it is called
    // unchecked.
    replaceQuestion() = std::move(question);
}

bool CCDocumentFileDialog::choosePackage(const QString &path)
{
    if (m_mode == Mode::Save && !replaceQuestion()(this, path))
        return false;
    m_chosen = QFileInfo(path).absoluteFilePath();
    return true;
}

void CCDocumentFileDialog::accept()
{
    QString path = selectedFiles().value(0);
    if (m_mode == Mode::Save && !path.isEmpty() && QFileInfo(path).suffix().compare(kSuffix, Qt::CaseInsensitive) != 0
        && !QFileInfo(path).isDir())
        path += QLatin1Char('.') + kSuffix;
    if (isDocumentPackage(path)) {
        // QFileDialog::accept() would enter the folder, so the base QDialog closes the dialog
        // instead; after a refusal it stays open.
        if (choosePackage(path))
            QDialog::accept();
        return;
    }
    // Packages have returned above, so this asks about plain files only, the base dialog's own
    // question being switched off.
    if (m_mode == Mode::Save && QFileInfo(path).isFile() && !replaceQuestion()(this, path))
        return;
    // A link that leads nowhere (or back to itself) is chosen as it is: the reader says why
    // it cannot be opened, where the plain dialog would only say it is not found.
    if (m_mode == Mode::Open && !path.isEmpty() && QFileInfo(path).isSymLink() && !QFileInfo::exists(path)) {
        m_chosen = QFileInfo(path).absoluteFilePath();
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
    // The base call may only have changed folder and left the dialog open, so the result is
    // checked before a path is recorded.
    if (result() == QDialog::Accepted && m_chosen.isEmpty())
        m_chosen = selectedFiles().value(0);
}

QString CCDocumentFileDialog::chooseDocument(QWidget *parent, const QString &title, const QString &folder, Mode mode)
{
    CCDocumentFileDialog dialog(parent, title, folder, mode);
    // CCDocumentSaving::saveTo() takes the empty string of a cancelled dialog as nothing to save.
    return dialog.exec() == QDialog::Accepted ? dialog.chosenDocument() : QString();
}
