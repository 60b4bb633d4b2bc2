/*
 * Reads folders from disk one level at a time and turns each entry into a record map plus a ready
 * table entry. The CCDDirectoryItem constructor does all the listing, keeping records and entries
 * in step by index and noting the sub-folders that may be opened later. Children are then listed
 * on the spot by childAtIndex, or by makeChild on another thread followed by adoptChild on the
 * owner's. Sizes of folders and packages are unknown at listing and come in through setFolderSize.
 * Listings of one run share only the atomic id counter in their context.
 */
#include "import/text/CCDDirectoryItem.h"

#include "foundation/FTBundle.h"
#include "import/music/CCDTrackValues.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

QString CCDSizeString(qint64 bytes)
{
    return getSizeString(bytes, "");
}

qint64 CCDSizeForFolder(const QString &path, const std::function<bool()> &cancelled)
{
    // isDir follows links, so a link given as the starting path is walked, while links met below
    // it are not.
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
        // isFile also answers true for a link to a file, so the link test keeps the target's size
        // out of the sum. Folders add nothing themselves, only through the files below them.
        if (info.isFile() && !info.isSymLink())
            total += info.size();
    }
    return total;
}

int CCDCompareFileNames(const QString &a, const QString &b)
{
    // Runs of digits compare by their value, everything else without regard to case; the
    // collator's numeric mode is not there on every system, so the runs are found here.
    const auto digitsEnd = [](const QString &text, qsizetype at) {
        while (at < text.size() && text.at(at).isDigit())
            ++at;
        return at;
    };
    // Each name has its own position, since equal numbers may have different widths: after "d007"
    // and "d7" match, i is 4 and j is 2.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const qsizetype endA = digitsEnd(a, i), endB = digitsEnd(b, j);
            qsizetype startA = i, startB = j;
            // Leading zeros are passed over, but the last digit stays, so "000" still compares as
            // "0".
            while (startA + 1 < endA && a.at(startA) == QLatin1Char('0'))
                ++startA;
            while (startB + 1 < endB && b.at(startB) == QLatin1Char('0'))
                ++startB;
            // Without leading zeros the longer run is the larger number: for "d9" and "d10" the
            // lengths are 1 and 2, so "d9" comes first. Nothing is converted to an integer, so a
            // long run of digits cannot overflow.
            if (endA - startA != endB - startB)
                return endA - startA < endB - startB ? -1 : 1;
            if (const int order = QStringView(a).mid(startA, endA - startA).compare(QStringView(b).mid(startB, endB - startB)))
                return order;
            i = endA;
            j = endB;
            continue;
        }
        const QChar x = a.at(i).toCaseFolded(), y = b.at(j).toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One name has run out and the other has not; the one that ended sorts first.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Names equal so far, such as "d07" and "d7" or "A" and "a", get a fixed order from the exact
    // comparison. The answer is 0 only for identical names.
    return a.compare(b);
}

namespace {

bool isPackage(const QFileInfo &info)
{
    // Only the suffix counts, in any case, so a regular file named "x.app" passes too; the listing
    // asks isDir separately where it matters.
    return info.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0;
}

QString nextId(const CCDListingContext &context)
{
    // fetch_add answers the value before the addition, so the first number handed out is 1.
    return QString::number(context.fileIds->fetch_add(1) + 1);
}

void putDates(QVariantMap &record, const QFileInfo &info)
{
    const QDateTime created = info.birthTime();
    const QDateTime modified = info.lastModified();
    // A missing date leaves its key out of the record; CCDFileEntry::of then reads an invalid date
    // and gives it empty text.
    if (created.isValid())
        record.insert(QStringLiteral("Date Created"), created);
    if (modified.isValid())
        record.insert(QStringLiteral("Date Modified"), modified);
}

QString searchedText(const CCDFileEntry &entry)
{
    // The line breaks keep a search text without one from matching across the end of one field and
    // the start of the next.
    return (entry.name + QLatin1Char('\n') + entry.size + QLatin1Char('\n') + entry.modified + QLatin1Char('\n')
            + entry.created)
        .toCaseFolded();
}

} // namespace

QString CCDDateText(const QDateTime &date)
{
    // "MMM d, yyyy" in English, written directly: the locale's formatter is slow to ask once a file.
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate day = date.date();
    // An invalid date has month 0, which would index before the start of the table.
    if (!day.isValid())
        return QString();
    return QLatin1String(months[day.month() - 1]) + QLatin1Char(' ') + QString::number(day.day()) + QLatin1String(", ")
        + QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0'));
}

CCDFileEntry CCDFileEntry::of(const QVariantMap &record, qint64 bytes)
{
    CCDFileEntry entry;
    entry.path = record.value(QStringLiteral("Path")).toString();
    entry.name = record.value(QStringLiteral("File Name With Ext")).toString();
    entry.size = record.value(QStringLiteral("File Size")).toString();
    entry.kind = record.value(QStringLiteral("File Kind")).toString();
    const QDateTime modified = record.value(QStringLiteral("Date Modified")).toDateTime();
    entry.modified = CCDDateText(modified);
    // For an undated record the field keeps its lowest value.
    if (modified.isValid())
        entry.modifiedMs = modified.toMSecsSinceEpoch();
    entry.created = CCDDateText(record.value(QStringLiteral("Date Created")).toDateTime());
    entry.bytes = bytes;
    // Must come last, as it is put together from the fields set above.
    entry.searched = searchedText(entry);
    return entry;
}

void CCDFileEntry::setSize(qint64 measured)
{
    size = CCDSizeString(measured);
    bytes = measured;
    // The search text contains the size, so it is built again or searches would still see the old
    // one.
    searched = searchedText(*this);
}

CCDDirectoryItem::CCDDirectoryItem(const QString &name, const QString &path, const CCDListingContext &context,
                                   const QStringList &ancestors)
    : m_name(name), m_path(path), m_context(context), m_ancestors(ancestors)
{
    // The canonical path has its links resolved, so a link's target can be compared with it below.
    // It is empty for a path that does not exist, and such a value is not kept.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        m_ancestors << canonical;
    static const QMimeDatabase mimes;
    QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Unsorted);
    std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return CCDCompareFileNames(a.fileName(), b.fileName()) < 0;
    });
    for (const QFileInfo &info : entries) {
        if (m_context.cancelled && m_context.cancelled()) {
            m_cancelled = true;
            // What was listed so far stays, and the slots are still sized after the loop, so a
            // cancelled folder remains consistent.
            break;
        }
        if (!info.exists())
            continue; // a dangling link
        const QString entryName = info.fileName();
        const bool hidden = entryName.startsWith(QLatin1Char('.'));
        // isDir follows links, so a link to a folder is taken here as well.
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
            // Added together with its record: setFolderSize uses one index for both lists.
            m_entries.push_back(CCDFileEntry::of(record, -1));
            // A folder that leads back up the tree gives no sub-folder: a link loop ends here.
            const QString target = info.canonicalFilePath();
            // With /a listed and then /a/b, a link in /a/b to /a resolves to a path in
            // m_ancestors; it keeps its table record but cannot be opened.
            if (target.isEmpty() || m_ancestors.contains(target))
                continue;
            // Counts files and hidden entries too, so this is not the number of sub-folders the
            // child will have.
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
            // Packages are queued whatever calculateFolderSize says; that switch governs plain
            // folders only.
            if (info.isDir())
                m_sizesToMeasure << info.filePath();
            record.insert(QStringLiteral("File Kind"), info.isDir() ? FTLocalizedString("Application", "vosk")
                                                                    : mimes.mimeTypeForFile(info).comment());
            record.insert(QStringLiteral("File ID"), nextId(m_context));
            m_folderContent << record;
            m_entries.push_back(CCDFileEntry::of(record, info.isDir() ? -1 : info.size()));
        }
    }
    // The slots start out null and their number does not change afterwards, so an index below
    // childCount() is valid in both lists.
    m_subFolders.resize(size_t(m_subFoldersDictionary.size()));
}

bool CCDDirectoryItem::setFolderSize(const QString &path, qint64 bytes)
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].path == path) {
            m_folderContent[qsizetype(i)].insert(QStringLiteral("File Size"), CCDSizeString(bytes));
            m_entries[i].setSize(bytes);
            return true;
        }
    return false;
}

CCDDirectoryItem *CCDDirectoryItem::childAtIndex(int index)
{
    if (index < 0 || index >= childCount())
        return nullptr;
    for (int i = 0; i <= index; ++i)
        if (!m_subFolders.at(size_t(i)))
            m_subFolders.at(size_t(i)) = makeChild(i); // the tree lists a child at once, with no progress sheet
    return m_subFolders.at(size_t(index)).get();
}

CCDDirectoryItem *CCDDirectoryItem::madeChild(int index) const
{
    return index >= 0 && index < childCount() ? m_subFolders.at(size_t(index)).get() : nullptr;
}

std::unique_ptr<CCDDirectoryItem> CCDDirectoryItem::makeChild(int index, const std::function<bool()> &cancelled) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    const QVariantMap &record = m_subFoldersDictionary.at(index);
    // The copy shares the id counter, so a child's records continue the numbering. The cancel test
    // is replaced, not inherited: without an argument the child's listing cannot be cancelled.
    CCDListingContext context = m_context;
    context.cancelled = cancelled;
    return std::make_unique<CCDDirectoryItem>(record.value(QStringLiteral("Folder Name")).toString(),
                                              record.value(QStringLiteral("Folder Path")).toString(), context, m_ancestors);
}

CCDDirectoryItem *CCDDirectoryItem::adoptChild(int index, std::unique_ptr<CCDDirectoryItem> child)
{
    if (index < 0 || index >= childCount())
        return nullptr;
    std::unique_ptr<CCDDirectoryItem> &slot = m_subFolders.at(size_t(index));
    // When the slot is taken, the child passed in is destroyed on return, and pointers already
    // given out to the first one stay valid.
    if (!slot)
        slot = std::move(child);
    return slot.get();
}
