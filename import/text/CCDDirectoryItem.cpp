#include "import/text/CCDDirectoryItem.h"

#include "foundation/FTBundle.h"
#include "import/music/CCDTrackValues.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

QString CCDSizeString(qint64 bytes)
{
    return getSizeString(bytes, "");
}

qint64 CCDSizeForFolder(const QString &path, const std::function<bool()> &cancelled)
{
    if (!QFileInfo(path).isDir())
        return 0;
    qint64 total = 0;
    QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        if (cancelled && cancelled())
            break;
        entries.next();
        const QFileInfo info = entries.fileInfo();
        if (info.isFile() && !info.isSymLink())
            total += info.size();
    }
    return total;
}

namespace {

bool isPackage(const QFileInfo &info)
{
    return info.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0;
}

QString nextId(const CCDListingContext &context)
{
    return QString::number(context.fileIds->fetch_add(1) + 1);
}

void putDates(QVariantMap &record, const QFileInfo &info)
{
    const QDateTime created = info.birthTime();
    const QDateTime modified = info.lastModified();
    if (created.isValid())
        record.insert(QStringLiteral("Date Created"), created);
    if (modified.isValid())
        record.insert(QStringLiteral("Date Modified"), modified);
}

} // namespace

CCDDirectoryItem::CCDDirectoryItem(const QString &name, const QString &path, const CCDListingContext &context,
                                   const QStringList &ancestors)
    : m_name(name), m_path(path), m_context(context), m_ancestors(ancestors)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        m_ancestors << canonical;
    static const QMimeDatabase mimes;
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                           QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        if (m_context.cancelled && m_context.cancelled()) {
            m_cancelled = true;
            break;
        }
        if (!info.exists())
            continue; // a dangling link
        const QString entryName = info.fileName();
        const bool hidden = entryName.startsWith(QLatin1Char('.'));
        if (info.isDir() && !isPackage(info)) {
            if (hidden)
                continue;
            QVariantMap record;
            record.insert(QStringLiteral("Path"), info.filePath());
            record.insert(QStringLiteral("File Extension"), QString(""));
            record.insert(QStringLiteral("File Name"), entryName);
            record.insert(QStringLiteral("File Name With Ext"), entryName);
            record.insert(QStringLiteral("Folder Name"), entryName);
            record.insert(QStringLiteral("Root Item"), true);
            putDates(record, info);
            record.insert(QStringLiteral("File Size"), QString(""));
            if (m_context.calculateFolderSize)
                m_sizesToMeasure << info.filePath();
            record.insert(QStringLiteral("File Kind"), FTLocalizedString("Folder", "vosk"));
            record.insert(QStringLiteral("File ID"), nextId(m_context));
            m_folderContent << record;
            // A folder that leads back up the tree gives no sub-folder: a link loop ends here.
            const QString target = info.canonicalFilePath();
            if (target.isEmpty() || m_ancestors.contains(target))
                continue;
            const int children = int(QDir(info.filePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                   | QDir::NoDotAndDotDot).size());
            m_subFoldersDictionary << QVariantMap{{QStringLiteral("Folder Path"), info.filePath()},
                                                  {QStringLiteral("Folder Child Count"), children},
                                                  {QStringLiteral("Folder Name"), entryName}};
        } else if (isPackage(info) || (info.isFile() && !info.isSymLink() && !hidden)) {
            if (hidden && !isPackage(info))
                continue;
            QVariantMap record;
            record.insert(QStringLiteral("Path"), info.filePath());
            if (!info.suffix().isEmpty())
                record.insert(QStringLiteral("File Extension"), info.suffix());
            record.insert(QStringLiteral("File Name"), entryName);
            record.insert(QStringLiteral("File Name With Ext"), entryName);
            record.insert(QStringLiteral("Root Item"), false);
            putDates(record, info);
            record.insert(QStringLiteral("File Size"), info.isDir() ? QString("") : CCDSizeString(info.size()));
            if (info.isDir())
                m_sizesToMeasure << info.filePath();
            record.insert(QStringLiteral("File Kind"), info.isDir() ? FTLocalizedString("Application", "vosk")
                                                                    : mimes.mimeTypeForFile(info).comment());
            record.insert(QStringLiteral("File ID"), nextId(m_context));
            m_folderContent << record;
        }
    }
}

bool CCDDirectoryItem::setFolderSize(const QString &path, qint64 bytes)
{
    for (QVariantMap &record : m_folderContent)
        if (record.value(QStringLiteral("Path")).toString() == path) {
            record.insert(QStringLiteral("File Size"), CCDSizeString(bytes));
            return true;
        }
    return false;
}

CCDDirectoryItem *CCDDirectoryItem::childAtIndex(int index)
{
    if (index < 0 || index >= childCount())
        return nullptr;
    while (int(m_subFolders.size()) <= index) {
        const QVariantMap &record = m_subFoldersDictionary.at(int(m_subFolders.size()));
        CCDListingContext context = m_context;
        context.cancelled = nullptr; // the tree lists a child at once, with no progress sheet
        m_subFolders.push_back(std::make_unique<CCDDirectoryItem>(record.value(QStringLiteral("Folder Name")).toString(),
                                                                  record.value(QStringLiteral("Folder Path")).toString(),
                                                                  context, m_ancestors));
    }
    return m_subFolders.at(size_t(index)).get();
}
