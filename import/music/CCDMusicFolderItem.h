#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// How one scan runs: the cancel test read after each entry and the progress step made before
// each entry (both may be empty).
struct CCDMusicScanContext
{
    std::function<bool()> cancelled;
    std::function<void()> advance;
};

// One folder of the audio-files import: made by scanning the folder and, depth first, every
// folder below it. Each audio file whose tags hold something becomes a record (its tag record,
// "Name" from the file name when the tag has none, "File Name", and "Track ID" = its position
// in the file list from 1) in the one file list of the tree, in scan order (entries by name,
// folders scanned where they are met). Links are followed; a folder met again (the same
// device and inode, through a link or a loop) is not scanned again, so the scan ends.
class CCDMusicFolderItem
{
public:
    // Scans `path` (the root of a tree).
    CCDMusicFolderItem(const QString &name, const QString &path, const CCDMusicScanContext &context = {});

    const QString &name() const { return m_name; }
    const QString &path() const { return m_path; }
    int childCount() const { return int(m_subFolders.size()); }
    CCDMusicFolderItem *childAtIndex(int index) const;
    // The audio-file records of the whole tree (the same list for every item of it).
    QList<QVariantMap> &getSharedMusicFolderFiles() const { return *m_files; }
    // Whether the scan stopped at the cancel test.
    bool wasCancelled() const { return m_cancelled; }

    // Whether a file name has one of the extensions the scan reads (any case).
    static bool isAudioFileName(const QString &fileName);
    // The entries the scan of `path` will visit (the progress count): the same folders, the
    // same rule for links met twice.
    static quint64 countEntries(const QString &path, const std::function<bool()> &cancelled = {});

private:
    using Visited = QSet<std::pair<quint64, quint64>>;
    CCDMusicFolderItem(const QString &name, const QString &path, const CCDMusicScanContext &context,
                       std::shared_ptr<QList<QVariantMap>> files, Visited &visited);
    void scan(const CCDMusicScanContext &context, Visited &visited);

    QString m_name;
    QString m_path;
    std::vector<std::unique_ptr<CCDMusicFolderItem>> m_subFolders;
    std::shared_ptr<QList<QVariantMap>> m_files;
    bool m_cancelled = false;
};
