/*
 * Manages the extra files of a document package and the state an archive tree shares while
 * reading. Names pass isPlainPackageName both when a file is added and when one is looked up, and
 * reading goes through packageFilePath before SafeFile touches the disk. Name claims, read notes
 * and the shown-only flag live in m_shared, whereas added files are collected per archive.
 */
#include "foundation/CDDArchive.h"

#include "foundation/CDDArchive_p.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// "name-N.ext" (or "name-N." for a name without extension, as the temporary folder names them).
QString numberedName(const QString &name, int n)
{
    const QFileInfo info(name);
    // "photo.tar.gz" with 1 gives "photo.tar-1.gz"; ".art" has an empty base, so the whole name is
    // kept and gives ".art-1.".
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString ext = info.completeBaseName().isEmpty() ? QString() : info.suffix();
    return QStringLiteral("%1-%2.%3").arg(base).arg(n).arg(ext);
}

} // namespace

bool CDDArchive::isPlainPackageName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0))
        && name != QLatin1String(kDocumentThreadFileName) && name.toUtf8().size() <= 255;
}

QString CDDArchive::addPackageEntry(const QByteArray &data, const QString &preferredName) const
{
    const QString name = preferredName.section(QLatin1Char('/'), -1);
    if (!isPlainPackageName(name))
        return QString();
    QString chosen = name;
    for (int n = 1;; ++n) {
        const auto it = m_shared->packageNames.constFind(chosen);
        if (it == m_shared->packageNames.cend())
            break;
        if (it.value() == data)
            return chosen; // the same file is in the package already
        // Numbers the original name each time, giving "a-1.png", then "a-2.png", not "a-1-2.png".
        chosen = numberedName(name, n);
        // The added number can push a long name past 255 bytes.
        if (!isPlainPackageName(chosen))
            return QString();
    }
    // The claim is visible to the whole tree, but the entry joins only this archive's list.
    m_shared->packageNames.insert(chosen, data);
    m_packageContent.append(CDDPackageEntry{data, chosen});
    return chosen;
}

QString CDDArchive::packageFilePath(const QString &name) const
{
    if (!isPlainPackageName(name) || m_archivePath.isEmpty())
        return QString();
    const QString path = QDir(m_archivePath).filePath(name);
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, hence the separate link test. A
    // missing ordinary file still gets its path.
    if (info.isSymLink() || info.exists()) {
        // Whatever the name resolves to must be a file of the package itself.
        const QString target = info.canonicalFilePath();
        const QString package = QFileInfo(m_archivePath).canonicalFilePath();
        if (target.isEmpty() || package.isEmpty() || QFileInfo(target).path() != package)
            return QString();
    }
    return path;
}

bool CDDArchive::readPackageFile(const QString &name, QByteArray *data, qint64 maxBytes) const
{
    const QString path = packageFilePath(name);
    if (path.isEmpty() || !data)
        return false;
    return SafeFile::readRegularFile(path, data, maxBytes);
}

bool CDDArchive::isReadablePackageFile(const QString &name, QString *why, qint64 maxBytes) const
{
    const QString path = packageFilePath(name);
    if (path.isEmpty()) {
        if (why)
            *why = QStringLiteral("it is not a file of the document");
        return false;
    }
    return SafeFile::isRegularFile(path, maxBytes, why);
}

void CDDArchive::noteLeftOut(const QString &note) const
{
    if (!m_shared->readNotes.contains(note))
        m_shared->readNotes << note;
}

QStringList CDDArchive::readNotes() const
{
    return m_shared->readNotes;
}

void CDDArchive::setShownOnly(bool shownOnly)
{
    m_shared->shownOnly = shownOnly;
}

bool CDDArchive::isShownOnly() const
{
    return m_shared->shownOnly;
}
