#include "media/catalog/CCPictureFolder.h"

#include "foundation/CAEnvironment.h"
#include "media/library/CCLibraryAlbum.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace {

constexpr int kMaxDepth = 32;

// Only a walk on the long-work runner's worker stops at the cancel flag: the flag stays as a
// cancelled job left it, which must not empty the walks of the interface's own thread.
bool cancelled()
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        return false;
    CCEnvironment *environment = CAEnvironment::sharedEnvironment();
    return environment && environment->isTerminateScriptExecutionFlag();
}

void walk(const QString &folder, int level, QList<CCPictureFolder::Subfolder> &list)
{
    if (level > kMaxDepth || cancelled())
        return;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (entry.isBundle() || entry.suffix() == QLatin1String("app"))
            continue;
        list << CCPictureFolder::Subfolder{entry.absoluteFilePath(), level};
        walk(entry.absoluteFilePath(), level + 1, list);
    }
}

} // namespace

namespace CCPictureFolder {

bool isPicture(const QString &path)
{
    static const QSet<QString> types = [] {
        QSet<QString> set{QStringLiteral("eps"), QStringLiteral("ps"), QStringLiteral("hpi"), QStringLiteral("pdf")};
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            set.insert(QString::fromLatin1(format).toLower());
        return set;
    }();
    return types.contains(QFileInfo(path).suffix().toLower());
}

QList<Subfolder> subfolders(const QString &folder)
{
    QList<Subfolder> list;
    if (!folder.isEmpty())
        walk(folder, 0, list);
    return list;
}

QVariantList pictures(const QString &folder, bool recursively)
{
    QStringList entries;
    const QDir dir(folder);
    if (folder.isEmpty() || cancelled())
        return {};
    if (recursively) {
        QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext() && !cancelled())
            entries << dir.relativeFilePath(it.next());
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(entries.begin(), entries.end(), [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    } else {
        entries = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    }
    QVariantList list;
    for (const QString &entry : std::as_const(entries)) {
        // An entry that is a link is resolved against its own folder.
        const QString resolved = CCPhotoLibrary::resolvedPathForAlias(dir.filePath(entry));
        if (!isPicture(resolved))
            continue;
        list << QVariantMap{{QStringLiteral("name"), resolved == dir.filePath(entry) ? entry : resolved},
                            {QStringLiteral("hint"), QFileInfo(entry).completeBaseName()}};
    }
    return list;
}

QVariantList catalogItems(const QString &folder, const QVariantList &pictures)
{
    QVariantList items;
    for (const QVariant &value : pictures) {
        QVariantMap item = value.toMap();
        const QString name = item.value(QStringLiteral("name")).toString();
        if (QFileInfo(name).isRelative())
            item.insert(QStringLiteral("name"), QDir(folder).filePath(name));
        items << item;
    }
    return items;
}

} // namespace CCPictureFolder
