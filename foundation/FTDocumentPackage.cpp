#include "foundation/FTDocumentPackage.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace {

void removeAll(const QString &path);

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

bool writeWhole(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return fail(error, QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
    return true;
}

// Swaps two paths in one step where the file system allows it; otherwise moves the old one
// aside, moves the new one in and puts the old one back should that fail.
bool exchange(const QString &fresh, const QString &target, QString *error)
{
    const QByteArray from = QFile::encodeName(fresh);
    const QByteArray to = QFile::encodeName(target);
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return fail(error, QStringLiteral("The document \"%1\" cannot be replaced: %2").arg(target, QString::fromLocal8Bit(strerror(errno))));
#endif
    const QString aside = fresh + QStringLiteral(".old");
    if (!QFile::rename(target, aside))
        return fail(error, QStringLiteral("The document \"%1\" cannot be replaced.").arg(target));
    if (!QFile::rename(fresh, target)) {
        QFile::rename(aside, target);
        return fail(error, QStringLiteral("The document \"%1\" cannot be replaced.").arg(target));
    }
    removeAll(aside);
    return true;
}

void removeAll(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

} // namespace

bool FTDocumentPackage::write(const QString &packagePath, const QVariantMap &root,
                              const QList<CDDPackageEntry> &entries, QString *error)
{
    // A document reached through a link is saved where the link points; the link stays.
    const QFileInfo given(packagePath);
    const QFileInfo target(given.isSymLink() && !given.symLinkTarget().isEmpty() ? given.symLinkTarget() : packagePath);
    if (target.fileName().isEmpty())
        return fail(error, QStringLiteral("No document path was given."));
    const QDir parent = target.absoluteDir();
    if (!parent.exists())
        return fail(error, QStringLiteral("The folder \"%1\" does not exist.").arg(parent.path()));

    QTemporaryDir staging(parent.filePath(QStringLiteral(".%1.saving-XXXXXX").arg(target.fileName())));
    if (!staging.isValid())
        return fail(error, QStringLiteral("No room to save \"%1\": %2").arg(packagePath, staging.errorString()));
    const QString fresh = staging.path();

    QHash<QString, QByteArray> written;
    for (const CDDPackageEntry &entry : entries) {
        if (!CDDArchive::isPlainPackageName(entry.dataRef))
            return fail(error, QStringLiteral("The package file name \"%1\" is not allowed.").arg(entry.dataRef));
        const auto it = written.constFind(entry.dataRef);
        if (it != written.cend()) {
            if (it.value() == entry.data)
                continue;
            return fail(error, QStringLiteral("Two different files are named \"%1\".").arg(entry.dataRef));
        }
        if (!writeWhole(QDir(fresh).filePath(entry.dataRef), entry.data, error))
            return false;
        written.insert(entry.dataRef, entry.data);
    }
    QString listError;
    if (!PropertyList::writeFile(root, PropertyList::Format::Xml, QDir(fresh).filePath(QLatin1String(kDocumentThreadFileName)), &listError))
        return fail(error, listError);

    const QFileDevice::Permissions defaults = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const bool replacing = target.exists() || target.isSymLink();
    QFile::setPermissions(fresh, replacing && target.isDir() ? target.permissions() : defaults);

    if (!replacing) {
        if (!QFile::rename(fresh, target.absoluteFilePath()))
            return fail(error, QStringLiteral("The document \"%1\" cannot be written.").arg(packagePath));
        staging.setAutoRemove(false);
        return true;
    }
    if (!exchange(fresh, target.absoluteFilePath(), error))
        return false;
    staging.setAutoRemove(false);
    removeAll(fresh); // the old package
    return true;
}

bool FTDocumentPackage::read(const QString &packagePath, QVariantMap *root, QString *error)
{
    const QString listPath = QFileInfo(packagePath).isDir()
        ? QDir(packagePath).filePath(QLatin1String(kDocumentThreadFileName)) : QString();
    // "doc.thread" is not a name the archive hands out, so it is checked here the same way.
    const QFileInfo listInfo(listPath);
    if (listPath.isEmpty() || !listInfo.isFile())
        return fail(error, QStringLiteral("\"%1\" is no document package.").arg(packagePath));
    if (listInfo.isSymLink()
        && QFileInfo(listInfo.canonicalFilePath()).path() != QFileInfo(packagePath).canonicalFilePath())
        return fail(error, QStringLiteral("The document \"%1\" is damaged.").arg(packagePath));
    const auto result = PropertyList::readFile(listPath);
    if (!result.ok)
        return fail(error, QStringLiteral("The document \"%1\" cannot be read. %2").arg(packagePath, result.error));
    if (result.value.typeId() != QMetaType::QVariantMap)
        return fail(error, QStringLiteral("The document \"%1\" is damaged.").arg(packagePath));
    if (root)
        *root = result.value.toMap();
    return true;
}
