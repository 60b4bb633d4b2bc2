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

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The run of characters from `at` that are all digits or all not.
QStringView runAt(QStringView name, qsizetype at)
{
    qsizetype end = at;
    while (end < name.size() && isDigit(name.at(end)) == isDigit(name.at(at)))
        ++end;
    return name.sliced(at, end - at);
}

// Names as a file manager orders them: the text by the user's collation ignoring case, runs of
// digits by their value ("Trip 9" before "Trip 10"), whatever the locale (the C locale's
// collation knows no numbers).
int compareNames(QStringView a, QStringView b, const QCollator &text)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView x = runAt(a, i), y = runAt(b, j);
        i += x.size();
        j += y.size();
        int order = 0;
        if (isDigit(x.front()) && isDigit(y.front())) {
            QStringView m = x, n = y;
            while (m.size() > 1 && m.front() == QLatin1Char('0'))
                m = m.sliced(1);
            while (n.size() > 1 && n.front() == QLatin1Char('0'))
                n = n.sliced(1);
            order = m.size() != n.size() ? (m.size() < n.size() ? -1 : 1) : m.compare(n);
        } else {
            order = text.compare(x, y);
        }
        if (order != 0)
            return order;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return a.compare(b); // equal but for case or leading zeros: still one order
}

// Each folder's subfolders by name, so that a long list can be searched by its pages' first and
// last names.
void walk(const QString &folder, int level, const QCollator &byName, QList<CCPictureFolder::Subfolder> &list)
{
    if (level > kMaxDepth || cancelled())
        return;
    QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    std::sort(entries.begin(), entries.end(), [&byName](const QFileInfo &a, const QFileInfo &b) {
        return compareNames(a.fileName(), b.fileName(), byName) < 0;
    });
    for (const QFileInfo &entry : std::as_const(entries)) {
        if (entry.isBundle() || entry.suffix() == QLatin1String("app"))
            continue;
        list << CCPictureFolder::Subfolder{entry.absoluteFilePath(), level};
        walk(entry.absoluteFilePath(), level + 1, byName, list);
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
    if (folder.isEmpty())
        return list;
    QCollator byName;
    byName.setCaseSensitivity(Qt::CaseInsensitive);
    walk(folder, 0, byName, list);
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
