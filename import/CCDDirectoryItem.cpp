/*
 * Lists one folder of the disk into records for the import and makes the items of its sub-folders
 * on demand. The constructor does the listing at once: it fills m_folderContent with the records
 * and m_subFoldersDictionary with what is needed to open the sub-folders later. childAtIndex turns
 * those dictionary entries into child items, which list their own folders in the same way. Parent
 * and children share the file-id counter of the context, and the chain of canonical ancestor paths
 * is handed down to stop link loops.
 */
#include "import/CCDDirectoryItem.h"

#include "foundation/FTBundle.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>

QString CCDSizeString(qint64 bytes)
{
    // 0 also stands for a size that was not calculated, so it shows as empty text and not as 0
    // bytes.
    if (bytes <= 0)
        return QString("");
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

qint64 CCDSizeForFolder(const QString &path)
{
    QProcess du;
    // du adds up the whole tree; -b gives apparent sizes in bytes, and -- keeps a path that starts
    // with a dash from being read as an option.
    du.start(QStringLiteral("du"), {QStringLiteral("-s"), QStringLiteral("-b"), QStringLiteral("--"), path});
    if (!du.waitForFinished(60000)) {
        // After a minute, or when du cannot start, the size counts as 0; the second wait reaps the
        // killed process.
        du.kill();
        du.waitForFinished();
        return 0;
    }
    bool ok = false;
    // du prints the size, a tab and the path, so "4096", tab, "/tmp/x" gives 4096.
    const qint64 size = QString::fromLocal8Bit(du.readAllStandardOutput()).section(QLatin1Char('\t'), 0, 0).trimmed().toLongLong(&ok);
    return ok ? size : 0;
}

namespace {

// Goes by the suffix alone, so a plain file named x.app counts too.
bool isPackage(const QFileInfo &info)
{
    return info.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0;
}

QString nextId(const CCDListingContext &context)
{
    // fetch_add answers the old value, so a counter at 0 gives "1"; it is reached through a
    // pointer and keeps counting across items.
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
    // The folder's own canonical path joins the chain before the listing, so a link inside it that
    // leads back to it is caught too.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        m_ancestors << canonical;
    static const QMimeDatabase mimes;
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                           QDir::Unsorted);
    for (const QFileInfo &info : entries) {
        if (m_context.cancelled && m_context.cancelled()) {
            // The records listed so far stay in place; m_cancelled tells that they are partial.
            m_cancelled = true;
            break;
        }
        if (!info.exists())
            continue; // a dangling link
        const QString entryName = info.fileName();
        const bool hidden = entryName.startsWith(QLatin1Char('.'));
        // isDir follows links, so a link to a folder is listed as a folder, whereas a link to a
        // plain file is left out by the branch below.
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
            // Measuring runs du over the whole folder and can be slow, so it is done on request
            // only; otherwise the size text is empty.
            record.insert(QStringLiteral("File Size"),
                          CCDSizeString(m_context.calculateFolderSize ? CCDSizeForFolder(info.filePath()) : 0));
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
            // A package that is a directory is measured with du whatever calculateFolderSize says.
            const qint64 size = info.isDir() ? CCDSizeForFolder(info.filePath()) : info.size();
            record.insert(QStringLiteral("File Size"), CCDSizeString(size));
            record.insert(QStringLiteral("File Kind"), info.isDir() ? FTLocalizedString("Application", "vosk")
                                                                    : mimes.mimeTypeForFile(info).comment());
            record.insert(QStringLiteral("File ID"), nextId(m_context));
            m_folderContent << record;
        }
    }
}

CCDDirectoryItem *CCDDirectoryItem::childAtIndex(int index)
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Children are made in order up to the one asked for: with none made yet, index 2 makes 0, 1
    // and 2. This keeps m_subFolders at the same positions as m_subFoldersDictionary.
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
